/*
 * Installs Swedish translation catalogues: each load gets a translator owned by the application
 * object, kept only when it loads.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Translations {
namespace {

bool install(const QString& file, const QString& folder = {})
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

bool installSwedish()
{
    const bool qt =
        install(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed last, so it is asked first.
    install(QStringLiteral(":/i18n/tintwell_qt_sv.qm"));
    // Only Qt's own catalogue decides the result; a failed load of the compiled-in one goes
    // unreported.
    return qt;
}

} // namespace Translations
