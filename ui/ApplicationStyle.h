#pragma once
// The application's style: the platform's own, except that the tool-bar and menu-bar overflow
// icons are read when first drawn rather than when their button is made. The menu bar makes its
// overflow button with the bar, hidden until the menus no longer fit, which in the fixed-size
// main window never happens; reading that icon at once made Qt load and query every image format
// plugin during start-up.
#include <QProxyStyle>

class ApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Over `base` (taken over), or over the style Qt would choose.
    explicit ApplicationStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
