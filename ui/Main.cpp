#include "Main.h"

#include "Accessibility.h"
#include "Announcer.h"
#include "ChannelScrollBar.h"
#include "ClientArea.h"
#include "ColorFormat.h"
#include "ExceptionReport.h"
#include "FormCanvas.h"
#include "FormToolz.h"
#include "HexBoxFont.h"
#include "ImageControl.h"
#include "KeyPreview.h"
#include "KeyboardAccess.h"
#include "MainLayout.h"
#include "PaintBox.h"
#include "ScreenPicking.h"
#include "Test.h"
#include "Texts.h"
#include "Toolz.h"
#include "WindowPlacement.h"

#include "ApplicationTitle.h"
#include "MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <exception>
#include <optional>

TfrmMain* frmMain = nullptr;
bool RefreshBlocked = false;
bool WebSafeView = false;

namespace {

constexpr int ChannelStep = 51;
constexpr int DecorationAmount = 40;
constexpr char16_t EnterCharacter = 13;

// Holds RefreshBlocked for one scope, so that an exception cannot leave the display frozen.
// Blocks nest: the outermost one unblocks.
class RefreshBlock
{
public:
    RefreshBlock() : wasBlocked_(RefreshBlocked) { RefreshBlocked = true; }
    ~RefreshBlock() { RefreshBlocked = wasBlocked_; }
    RefreshBlock(const RefreshBlock&) = delete;
    RefreshBlock& operator=(const RefreshBlock&) = delete;

private:
    bool wasBlocked_;
};

QString swedishText(Texts::Id id)
{
    return Texts::text(id, true);
}

// The text of the run's language, chosen afresh.
QString chosenText(Texts::Id id)
{
    return Toolz::IfThenStr(Toolz::UseSwedish(), Texts::text(id, true), Texts::text(id, false));
}

// Whether a font family is installed. Unlike QFontDatabase::hasFamily, this does not first ask
// the font configuration what the name is an alias of, a pass over all its rules each time.
bool isInstalled(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QFont windowFont()
{
    QFont font;
    if (isInstalled(QStringLiteral("Verdana"))) {
        font = QFont(QStringLiteral("Verdana"));
    } else {
        // The desktop's own sans-serif font: the menu bar uses it too, so the two share what
        // the font database works out for the family.
        font = QApplication::font();
    }
    font.setPixelSize(11);
    return font;
}

// A label sizes itself to its caption from its top-left corner.
void autoSize(QLabel* label)
{
    label->resize(label->sizeHint().width(),
                  std::max(MainLayout::LabelHeight, label->sizeHint().height()));
}

// Hands a caption to a label only when it differs, as the label property does.
void setCaption(QLabel* label, const QString& caption)
{
    if (label->text() == caption)
        return;
    label->setText(caption);
    autoSize(label);
}

void setCaption(QAbstractButton* button, const QString& caption)
{
    if (button->text() != caption)
        button->setText(caption);
}

FormToolz::ControlBounds boundsOf(const MainLayout::Place& place)
{
    return {place.bounds.x(), place.bounds.y(), place.bounds.width(), place.bounds.height()};
}

} // namespace

// Spans one command. When the outermost one ends (Lighter clicks Web-Safe on its way), a screen
// reader hears the colour it left, once; a command that ends in an exception says nothing.
class TfrmMain::CommandResult
{
public:
    explicit CommandResult(TfrmMain& window)
        : window_(window), quietHexBox_(window.txtHexValue), exceptions_(std::uncaught_exceptions())
    {
        ++window_.commandDepth_;
    }
    ~CommandResult()
    {
        --window_.commandDepth_;
        if (std::uncaught_exceptions() == exceptions_)
            window_.announceColour();
    }
    CommandResult(const CommandResult&) = delete;
    CommandResult& operator=(const CommandResult&) = delete;

private:
    TfrmMain& window_;
    // The code the box shows and selects is said with the colour.
    Accessibility::QuietChanges quietHexBox_;
    int exceptions_;
};

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), placement_(new WindowPlacement(this))
{
    // A new window starts as the program does: nothing blocked, exact colours.
    RefreshBlocked = false;
    WebSafeView = false;

    setWindowTitle(swedishText(Texts::ApplicationTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    createControls();
    wireHandlers();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    keyPreview_ = std::make_unique<KeyPreview>(
        this, mnuMain,
        [this](int key, Qt::KeyboardModifiers modifiers) { FormKeyDown(key, modifiers); });
    keyPreview_->setKeyPress(txtHexValue, [this](QChar& key) { txtHexValueKeyPress(key); });
    keyPreview_->setLabels({lblR, lblG, lblB, lblHexValue});

    runFormCreate();
}

TfrmMain::~TfrmMain()
{
    RefreshBlocked = false;
    if (frmMain == this)
        frmMain = nullptr;
}

QColorDialog* TfrmMain::colorDialog()
{
    if (!ColorDialog) {
        ColorDialog = new QColorDialog(this);
        ColorDialog->setModal(true);
    }
    return ColorDialog;
}

QWidget* TfrmMain::client() const
{
    return client_;
}

std::array<ImageView*, 5> TfrmMain::pickables() const
{
    return {pbR, pbG, pbB, ImageSpectrum1, ImageSpectrum2};
}

TColor TfrmMain::currentColor() const
{
    return RGBColor(static_cast<std::uint8_t>(sbR->value()),
                    static_cast<std::uint8_t>(sbG->value()),
                    static_cast<std::uint8_t>(sbB->value()));
}

void TfrmMain::createControls()
{
    mnuMain = menuBar();
    mnuMainFile = mnuMain->addMenu(swedishText(Texts::MenuFile));
    mnuMainFilePick = mnuMainFile->addAction(swedishText(Texts::MenuFilePick));
    mnuMainFilePick->setShortcut(QKeySequence(Qt::Key_F9));
    mnuMainFileCopyAs = mnuMainFile->addMenu(swedishText(Texts::MenuFileCopyAs));
    mnuMainFilePaste = mnuMainFile->addAction(swedishText(Texts::MenuFilePaste));
    mnuMainFilePaste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    mnuMainFileQuit = mnuMainFile->addAction(swedishText(Texts::MenuFileQuit));
    mnuMainFileQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuMainHelp = mnuMain->addMenu(swedishText(Texts::MenuHelp));
    mnuMainHelpAbout = mnuMainHelp->addAction(swedishText(Texts::MenuHelpAbout));
    mnuMainHelpAbout->setShortcut(QKeySequence(Qt::Key_F1));
    // Also on the window itself, so the shortcuts work whatever control has the focus.
    addAction(mnuMainFilePick);
    addAction(mnuMainFilePaste);
    addAction(mnuMainFileQuit);
    addAction(mnuMainHelpAbout);
    // F10 opens the first menu, as in most desktop programs; Alt alone still only marks it.
    auto* openMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(openMenu, &QShortcut::activated, this, [this] {
        endDrags();
        // Exactly as the File menu's access key opens it: the menu bar then holds the keyboard,
        // Left and Right walk the menus and the focus a reader follows stays in them.
        // (QMenuBar::setActiveAction only pops the menu up; the focus goes back to the control
        // each time a menu closes on the way to the next.) Sent once F10 has been handled: the
        // access key goes through the shortcut map, which is not to be entered twice at once.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isActiveWindow() || mnuMainFile->isVisible())
                    return;
                const QKeyCombination key = QKeySequence::mnemonic(mnuMainFile->title())[0];
                QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
                QApplication::sendEvent(focusWidget() ? focusWidget() : this, &press);
            },
            Qt::QueuedConnection);
    });

    client_ = new ClientArea(this);
    client_->setFixedSize(MainLayout::Client);
    client_->setFont(windowFont());
    setCentralWidget(client_);
    // Beside the client rather than on it, whose children are the layout table's controls.
    announcer_ = new Announcer(this);

    using MainLayout::Place;
    const auto label = [this](const QString& caption, const Place& place) {
        auto* control = new QLabel(caption, client_);
        control->move(place.topLeft());
        return control;
    };
    const auto paintBox = [this](const Place& place) {
        auto* control = new PaintBox(client_);
        control->setGeometry(place.bounds);
        return control;
    };
    const auto image = [this](const Place& place) {
        auto* control = new ImageControl(client_);
        control->setGeometry(place.bounds);
        return control;
    };
    const auto scrollBar = [this](const Place& place) {
        auto* control = new ChannelScrollBar(client_);
        Accessibility::enrolScrollBar(control);
        control->setGeometry(place.bounds);
        control->setRange(0, 255);
        control->setSingleStep(1);
        control->setPageStep(ChannelStep);
        control->setValue(0);
        control->setInvertedControls(false);
        control->setTracking(true);
        control->setFocusPolicy(Qt::StrongFocus);
        return control;
    };
    const auto button = [this](const QString& caption, const Place& place) {
        auto* control = new QPushButton(caption, client_);
        control->setGeometry(place.bounds);
        control->setAutoDefault(false);
        control->setDefault(false);
        return control;
    };
    const QString zero = Toolz::IntStr(0);

    lblR = label(Texts::channelLabel(swedishText(Texts::RedWord), zero), MainLayout::lblR);
    lblG = label(Texts::channelLabel(swedishText(Texts::GreenWord), zero), MainLayout::lblG);
    lblB = label(Texts::channelLabel(swedishText(Texts::BlueWord), zero), MainLayout::lblB);
    pbR = paintBox(MainLayout::pbR);
    pbG = paintBox(MainLayout::pbG);
    pbB = paintBox(MainLayout::pbB);
    lblHexValue = label(swedishText(Texts::HexValueLabel), MainLayout::lblHexValue);
    pbColor = paintBox(MainLayout::pbColor);
    ImageSpectrum1 = image(MainLayout::ImageSpectrum1);
    ImageSpectrum2 = image(MainLayout::ImageSpectrum2);
    sbR = scrollBar(MainLayout::sbR);
    sbG = scrollBar(MainLayout::sbG);
    sbB = scrollBar(MainLayout::sbB);
    txtHexValue = new QLineEdit(client_);
    Accessibility::enrolHexBox(txtHexValue);
    txtHexValue->setText(QString::fromUtf16(Texts::InitialHexCode));
    txtHexValue->setGeometry(MainLayout::txtHexValue.bounds);
    txtHexValue->setMaxLength(7);
    setHexBoxFont(*txtHexValue, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnWebSafe = button(swedishText(Texts::WebSafeButton), MainLayout::btnWebSafe);
    btnColorPicker = button(swedishText(Texts::ColorPickerButton), MainLayout::btnColorPicker);
    btnLighter = button(swedishText(Texts::LighterButton), MainLayout::btnLighter);
    btnDarker = button(swedishText(Texts::DarkerButton), MainLayout::btnDarker);

    lblR->setBuddy(sbR);
    lblG->setBuddy(sbG);
    lblB->setBuddy(sbB);
    lblHexValue->setBuddy(txtHexValue);
    // Only a label with a buddy shows "&" as an underline rather than as text.
    for (QLabel* caption : {lblR, lblG, lblB, lblHexValue})
        autoSize(caption);

    for (ImageView* pickable : pickables()) {
        // Moves without a button reach the control too, so a drag whose release went
        // elsewhere ends at the next move.
        pickable->setMouseTracking(true);
        pickable->setCursor(Qt::CrossCursor);
    }

    setTabOrder(sbR, sbG);
    setTabOrder(sbG, sbB);
    setTabOrder(sbB, txtHexValue);
    setTabOrder(txtHexValue, btnWebSafe);
    setTabOrder(btnWebSafe, btnColorPicker);
    setTabOrder(btnColorPicker, btnLighter);
    setTabOrder(btnLighter, btnDarker);
    new KeyboardAccess(
        this, {sbR, sbG, sbB, txtHexValue, btnWebSafe, btnColorPicker, btnLighter, btnDarker});
    sbR->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::wireHandlers()
{
    client_->setPaintHandler([this](QPainter& painter) { FormPaint(painter); });

    connect(sbR, &QScrollBar::valueChanged, this, &TfrmMain::sbRChange);
    connect(sbG, &QScrollBar::valueChanged, this, &TfrmMain::sbGChange);
    connect(sbB, &QScrollBar::valueChanged, this, &TfrmMain::sbBChange);
    for (QScrollBar* bar : {sbR, sbG, sbB})
        connect(bar, &QAbstractSlider::actionTriggered, this, &TfrmMain::channelStepped);
    channelRest_.setSingleShot(true);
    channelRest_.setInterval(ChannelRestMs);
    connect(&channelRest_, &QTimer::timeout, this, &TfrmMain::channelsRest);

    using Press = void (TfrmMain::*)(Qt::MouseButton, Qt::KeyboardModifiers, int, int);
    using Move = void (TfrmMain::*)(Qt::KeyboardModifiers, int, int);
    const auto wirePicking = [this](ImageView* control, Press down, Move moved, Press up) {
        connect(control, &ImageView::mouseDown, this, down);
        connect(control, &ImageView::mouseMove, this,
                [this, control, moved](Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                                       int y) {
                    // A drag whose release never came here: the pointer moves with no button.
                    if (buttons == Qt::NoButton && control->Tag == 1)
                        endDrags();
                    else
                        (this->*moved)(shift, x, y);
                });
        connect(control, &ImageView::mouseUp, this, up);
    };
    wirePicking(pbR, &TfrmMain::pbRMouseDown, &TfrmMain::pbRMouseMove, &TfrmMain::pbRMouseUp);
    wirePicking(pbG, &TfrmMain::pbGMouseDown, &TfrmMain::pbGMouseMove, &TfrmMain::pbGMouseUp);
    wirePicking(pbB, &TfrmMain::pbBMouseDown, &TfrmMain::pbBMouseMove, &TfrmMain::pbBMouseUp);
    wirePicking(ImageSpectrum1, &TfrmMain::ImageSpectrum1MouseDown,
                &TfrmMain::ImageSpectrum1MouseMove, &TfrmMain::ImageSpectrum1MouseUp);
    wirePicking(ImageSpectrum2, &TfrmMain::ImageSpectrum2MouseDown,
                &TfrmMain::ImageSpectrum2MouseMove, &TfrmMain::ImageSpectrum2MouseUp);

    connect(pbColor, &ImageView::dblClick, this, &TfrmMain::pbColorDblClick);
    pbColor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pbColor, &QWidget::customContextMenuRequested, this, &TfrmMain::pbColorContextMenu);
    connect(mnuMainFileCopyAs, &QMenu::aboutToShow, this,
            [this] { fillCopyAsItems(mnuMainFileCopyAs); });
    connect(mnuMainFilePaste, &QAction::triggered, this, &TfrmMain::mnuMainFilePasteClick);
    connect(btnWebSafe, &QPushButton::clicked, this, &TfrmMain::btnWebSafeClick);
    connect(btnColorPicker, &QPushButton::clicked, this, &TfrmMain::btnColorPickerClick);
    connect(btnLighter, &QPushButton::clicked, this, &TfrmMain::btnLighterClick);
    connect(btnDarker, &QPushButton::clicked, this, &TfrmMain::btnDarkerClick);
    connect(mnuMainFilePick, &QAction::triggered, this, &TfrmMain::mnuMainFilePickClick);
    connect(mnuMainFileQuit, &QAction::triggered, this, &TfrmMain::mnuMainFileQuitClick);
    connect(mnuMainHelpAbout, &QAction::triggered, this, &TfrmMain::mnuMainHelpAboutClick);
}

void TfrmMain::runFormCreate()
{
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ReportException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportException(QString());
    }
}

void TfrmMain::FormCreate()
{
    const bool swedish = Toolz::UseSwedish();
    if (!swedish) {
        platform::setApplicationTitle(Texts::text(Texts::ApplicationTitle, false));
        setWindowTitle(platform::ApplicationTitle());
        mnuMainFile->setTitle(Texts::text(Texts::MenuFile, false));
        mnuMainFilePick->setText(Texts::text(Texts::MenuFilePick, false));
        mnuMainFileCopyAs->setTitle(Texts::text(Texts::MenuFileCopyAs, false));
        mnuMainFilePaste->setText(Texts::text(Texts::MenuFilePaste, false));
        mnuMainFileQuit->setText(Texts::text(Texts::MenuFileQuit, false));
        mnuMainHelp->setTitle(Texts::text(Texts::MenuHelp, false));
        mnuMainHelpAbout->setText(Texts::text(Texts::MenuHelpAbout, false));
        setCaption(lblHexValue, Texts::text(Texts::HexValueLabel, false));
        setCaption(btnColorPicker, Texts::text(Texts::ColorPickerButton, false));
        setCaption(btnWebSafe, Texts::text(Texts::WebSafeButton, false));
        setCaption(btnDarker, Texts::text(Texts::DarkerButton, false));
        setCaption(btnLighter, Texts::text(Texts::LighterButton, false));
    }

    Accessibility::describeMainWindow(*this, swedish);

    RefreshDisplay();
    RegenerateSpectra();
}

void TfrmMain::FormPaint(QPainter& canvas)
{
    using namespace FormToolz;
    // clBtnFace is resolved by every tone computation, so the bevels follow the palette the
    // client is painted with at the moment of painting.
    PainterFormCanvas form(canvas, clBtnFace);
    // The frames and bevels of neighbouring controls never touch, so each control's pair can
    // be drawn in turn.
    for (const MainLayout::Place& framed : MainLayout::Framed) {
        DrawControlFrame(form, boundsOf(framed), clBlack, 0);
        DrawFormBevel(form, boundsOf(framed), false, 1, DecorationAmount);
    }
    for (const MainLayout::Separator& line : MainLayout::Separators)
        DrawFormEtchedLine(form, line.left, line.y, line.right, line.y, true, DecorationAmount);
    RefreshDisplay();
}

void TfrmMain::RefreshDisplay()
{
    if (RefreshBlocked)
        return;
    ++refreshCount_;

    setCaption(lblR, Texts::channelLabel(chosenText(Texts::RedWord), Toolz::IntStr(sbR->value())));
    setCaption(lblG,
               Texts::channelLabel(chosenText(Texts::GreenWord), Toolz::IntStr(sbG->value())));
    setCaption(lblB, Texts::channelLabel(chosenText(Texts::BlueWord), Toolz::IntStr(sbB->value())));

    const auto channel = [](const QScrollBar* bar) {
        return static_cast<std::uint8_t>(bar->value());
    };
    pbR->setImage(FormToolz::CreateGradientBitmap(
        pbR->width(), pbR->height(), RGBColor(0, channel(sbG), channel(sbB)),
        RGBColor(255, channel(sbG), channel(sbB)), false, WebSafeView));
    pbG->setImage(FormToolz::CreateGradientBitmap(
        pbG->width(), pbG->height(), RGBColor(channel(sbR), 0, channel(sbB)),
        RGBColor(channel(sbR), 255, channel(sbB)), false, WebSafeView));
    pbB->setImage(FormToolz::CreateGradientBitmap(
        pbB->width(), pbB->height(), RGBColor(channel(sbR), channel(sbG), 0),
        RGBColor(channel(sbR), channel(sbG), 255), false, WebSafeView));

    // Rewriting an unchanged text would drop the edit box's selection.
    const QString hexCode = Toolz::WriteHexCode(channel(sbR), channel(sbG), channel(sbB));
    if (txtHexValue->text() != hexCode)
        txtHexValue->setText(hexCode);

    QImage swatch(pbColor->width(), pbColor->height(), QImage::Format_BGR888);
    swatch.fill(FormToolz::toQColor(currentColor()));
    pbColor->setImage(swatch);
    Accessibility::colourShown(*this, hexCode);
}

void TfrmMain::RegenerateSpectra()
{
    const auto horizontal = FormToolz::CreateSpectrumBitmap(
        ImageSpectrum1->width(), ImageSpectrum1->height(), false, WebSafeView);
    ImageSpectrum1->setPicture(horizontal.value_or(QImage()));
    const auto vertical = FormToolz::CreateSpectrumBitmap(
        ImageSpectrum2->width(), ImageSpectrum2->height(), true, WebSafeView);
    ImageSpectrum2->setPicture(vertical.value_or(QImage()));
}

void TfrmMain::sbRChange()
{
    RefreshDisplay();
}

void TfrmMain::sbGChange()
{
    RefreshDisplay();
}

void TfrmMain::sbBChange()
{
    RefreshDisplay();
}

void TfrmMain::txtHexValueKeyPress(QChar& Key)
{
    if (Key != QChar(EnterCharacter))
        return;
    Key = QChar();
    const auto channels = Toolz::ReadHexCode(txtHexValue->text());
    if (!channels) {
        announcer_->announce(chosenText(Texts::NotAColourCode));
        return;
    }
    CommandResult result(*this);
    // Selected before the refresh, which drops the selection when it rewrites the text.
    txtHexValue->selectAll();
    setColor(channels->red, channels->green, channels->blue);
}

void TfrmMain::setColor(int red, int green, int blue)
{
    {
        RefreshBlock block;
        sbR->setValue(red);
        sbG->setValue(green);
        sbB->setValue(blue);
    }
    RefreshDisplay();
}

void TfrmMain::setColor(TColor color)
{
    setColor(FormToolz::RedOf(color), FormToolz::GreenOf(color), FormToolz::BlueOf(color));
}

void TfrmMain::btnWebSafeClick()
{
    CommandResult result(*this);
    const TColor shown = currentColor();
    setColor(FormToolz::WebSafeChannel(FormToolz::RedOf(shown)),
             FormToolz::WebSafeChannel(FormToolz::GreenOf(shown)),
             FormToolz::WebSafeChannel(FormToolz::BlueOf(shown)));
}

void TfrmMain::btnColorPickerClick()
{
    bool accepted = false;
    {
        RefreshBlock block;
        colorDialog()->setCurrentColor(FormToolz::toQColor(currentColor()));
        endDrags();
        // Still blocked here, so the whole command draws one refresh, after the dialog.
        accepted = ColorDialog->exec() == QDialog::Accepted;
        if (accepted)
            setColor(FormToolz::fromQColor(ColorDialog->selectedColor()));
    }
    RefreshDisplay();
    // A cancel changes nothing; the focus coming back to the button says enough.
    if (accepted)
        announceColour();
}

void TfrmMain::btnLighterClick()
{
    CommandResult result(*this);
    btnWebSafe->click();
    setColor(sbR->value() + ChannelStep, sbG->value() + ChannelStep, sbB->value() + ChannelStep);
}

void TfrmMain::btnDarkerClick()
{
    CommandResult result(*this);
    btnWebSafe->click();
    setColor(sbR->value() - ChannelStep, sbG->value() - ChannelStep, sbB->value() - ChannelStep);
}

void TfrmMain::pbColorDblClick()
{
    txtHexValue->setFocus(Qt::OtherFocusReason);
    txtHexValue->selectAll();
    txtHexValue->copy();
}

void TfrmMain::FormKeyDown(int Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        CommandResult result(*this);
        const bool focusMoves = !sbR->hasFocus();
        sbR->setFocus(Qt::OtherFocusReason);
        // A reader reads the red bar with the focus, after this command: at its new value.
        std::optional<Accessibility::QuietChanges> quiet;
        if (focusMoves)
            quiet.emplace(sbR);
        setColor(clBlack);
    }
    if (Key == Qt::Key_F8) {
        WebSafeView = !WebSafeView;
        RefreshDisplay();
        RegenerateSpectra();
        // The colour stays; what changed is the view, said first.
        announcer_->announce(Texts::viewAnnouncement(
            chosenText(WebSafeView ? Texts::WebSafeViewOn : Texts::WebSafeViewOff),
            colourAnnouncement()));
    }
    if (Key == Qt::Key_F12) {
        // Shown once the key has been delivered: a modal loop run here would run inside the key
        // preview, and a control that went away during it would still be handed the key.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (frmTest) {
                    endDrags();
                    frmTest->setColor(currentColor());
                    frmTest->ShowModal(this);
                }
            },
            Qt::QueuedConnection);
    }
}

void TfrmMain::mnuMainFilePickClick()
{
    endDrags();
    if (!screenPick_) {
        screenPick_ = new ScreenPickCommand(this, [this](QRgb colour) {
            CommandResult result(*this);
            setColor(qRed(colour), qGreen(colour), qBlue(colour));
        });
    }
    screenPick_->run();
}

QMenu* TfrmMain::swatchMenu()
{
    if (!swatchMenu_) {
        swatchMenu_ = new QMenu(this);
        connect(swatchMenu_, &QMenu::aboutToShow, this, [this] {
            fillCopyAsItems(swatchMenu_);
            swatchMenu_->addSeparator();
            swatchMenu_->addAction(mnuMainFilePaste);
        });
    }
    return swatchMenu_;
}

void TfrmMain::fillCopyAsItems(QMenu* menu)
{
    menu->clear();
    const TColor shown = currentColor();
    const ColorFormat::Rgb colour{static_cast<std::uint8_t>(FormToolz::RedOf(shown)),
                                  static_cast<std::uint8_t>(FormToolz::GreenOf(shown)),
                                  static_cast<std::uint8_t>(FormToolz::BlueOf(shown))};
    const QStringList codes = ColorFormat::choices(colour);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString& code = codes.at(i);
        QAction* item = menu->addAction(code);
        connect(item, &QAction::triggered, this, [this, code] { copyColorCode(code); });
        // The codes come in the order of the formats, the CSS name last.
        const QString format = i < qsizetype(ColorFormat::Formats.size())
                                   ? ColorFormat::nameOf(ColorFormat::Formats.at(std::size_t(i)))
                                   : chosenText(Texts::CssNameWord);
        Accessibility::nameMenuItem(item, Texts::formatItemName(format, code));
    }
}

void TfrmMain::pbColorContextMenu(const QPoint& at)
{
    endDrags();
    swatchMenu()->popup(pbColor->mapToGlobal(at));
}

void TfrmMain::copyColorCode(const QString& code)
{
    QGuiApplication::clipboard()->setText(code);
    announcer_->announce(Texts::codeAnnouncement(chosenText(Texts::CopiedWord), code));
}

namespace {

// The clipboard's text. On X11 every question to a clipboard owner that does not answer (a
// stopped program) waits five seconds, and QClipboard::text() asks up to three; so the formats
// are asked for once, and the text only when they offer one. Asking that took a second or more
// and brought nothing was not answered.
struct ClipboardText
{
    QString text;
    bool unanswered = false;
};

ClipboardText clipboardText()
{
    constexpr qint64 NoAnswerMs = 1000;
    QElapsedTimer asking;
    asking.start();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    const QStringList formats = data->formats();
    const bool offersText = std::any_of(formats.begin(), formats.end(), [](const QString& format) {
        return format.startsWith(u"text/plain");
    });
    ClipboardText read;
    if (offersText)
        read.text = data->text();
    read.unanswered = read.text.isEmpty() && asking.elapsed() >= NoAnswerMs;
    return read;
}

} // namespace

void TfrmMain::mnuMainFilePasteClick()
{
    const ClipboardText clipboard = clipboardText();
    const QString& text = clipboard.text;
    const ColorFormat::ReadResult read = ColorFormat::read(text);
    if (read.colour) {
        setColor(read.colour->red, read.colour->green, read.colour->blue);
        announcer_->announce(
            Texts::codeAnnouncement(chosenText(Texts::PastedWord), txtHexValue->text()));
        return;
    }
    const QString found = ColorFormat::excerpt(text);
    QString message;
    if (found.isEmpty())
        message =
            chosenText(clipboard.unanswered ? Texts::PasteNoAnswer : Texts::PasteNoText) + u'.';
    else
        message = Texts::pasteRefused(chosenText(read.error == ColorFormat::ReadError::Transparent
                                                     ? Texts::PasteTransparent
                                                     : Texts::PasteNotAColour),
                                      found);
    endDrags();
    platform::MessageBoxW(this, message, platform::ApplicationTitle());
}

void TfrmMain::mnuMainFileQuitClick()
{
    close();
}

void TfrmMain::mnuMainHelpAboutClick()
{
    const QString caption =
        Texts::aboutCaption(chosenText(Texts::AboutCaptionWord), platform::ApplicationTitle());
    const QString body = Texts::aboutBody(chosenText(Texts::AboutBodyWords));
    endDrags();
    Toolz::ShowAboutBox(this, body, caption);
}

void TfrmMain::controlMouseDown(ImageView* control, int X, int Y)
{
    confinement_.confine(control);
    control->Tag = 1;
    PickFrom(control, X, Y);
}

void TfrmMain::controlMouseMove(ImageView* control, int X, int Y)
{
    if (control->Tag != 1)
        return;
    confinement_.keepInside(control, QPoint(X, Y));
    PickFrom(control, X, Y);
}

void TfrmMain::controlMouseUp(ImageView* control, int X, int Y)
{
    if (control->Tag == 1) {
        control->Tag = 0;
        CommandResult result(*this);
        PickFrom(control, X, Y);
    }
    confinement_.free();
}

void TfrmMain::PickFrom(ImageView* control, int X, int Y)
{
    // Where the pointer cannot be held inside the control, the nearest pixel inside is read.
    const QPoint at = PointerConfinement::clampToControl(control, QPoint(X, Y));
    setColor(control->pixel(at.x(), at.y()));
}

QString TfrmMain::colourAnnouncement() const
{
    const TColor shown = currentColor();
    return Texts::swatchName(chosenText(Texts::SwatchWord),
                             Toolz::WriteHexCode(FormToolz::RedOf(shown), FormToolz::GreenOf(shown),
                                                 FormToolz::BlueOf(shown)));
}

void TfrmMain::announceColour()
{
    if (commandDepth_ > 0)
        return;
    channelRest_.stop();
    announcer_->announce(colourAnnouncement());
}

void TfrmMain::channelStepped()
{
    // The bar says its own value at each step; the colour once the keys rest, and only when
    // the steps changed it.
    if (!channelRest_.isActive())
        colourBeforeSteps_ = currentColor();
    channelRest_.start();
}

void TfrmMain::channelsRest()
{
    if (currentColor() != colourBeforeSteps_)
        announceColour();
}

void TfrmMain::endDrags()
{
    for (ImageView* control : pickables())
        control->Tag = 0;
    confinement_.free();
}

void TfrmMain::ImageSpectrum1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseDown(ImageSpectrum1, X, Y);
}

void TfrmMain::ImageSpectrum1MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseMove(ImageSpectrum1, X, Y);
}

void TfrmMain::ImageSpectrum1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseUp(ImageSpectrum1, X, Y);
}

void TfrmMain::pbRMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseDown(pbR, X, Y);
}

void TfrmMain::pbGMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseDown(pbG, X, Y);
}

void TfrmMain::pbBMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseDown(pbB, X, Y);
}

void TfrmMain::pbRMouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseMove(pbR, X, Y);
}

void TfrmMain::pbGMouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseMove(pbG, X, Y);
}

void TfrmMain::pbBMouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseMove(pbB, X, Y);
}

void TfrmMain::pbRMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseUp(pbR, X, Y);
}

void TfrmMain::pbGMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseUp(pbG, X, Y);
}

void TfrmMain::pbBMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseUp(pbB, X, Y);
}

void TfrmMain::ImageSpectrum2MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseDown(ImageSpectrum2, X, Y);
}

void TfrmMain::ImageSpectrum2MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseMove(ImageSpectrum2, X, Y);
}

void TfrmMain::ImageSpectrum2MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    controlMouseUp(ImageSpectrum2, X, Y);
}

bool TfrmMain::event(QEvent* event)
{
    // A modal window (colour dialog, about box, preview) takes the mouse from the controls.
    if (event->type() == QEvent::WindowBlocked)
        endDrags();
    return QMainWindow::event(event);
}

void TfrmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        endDrags();
    QMainWindow::changeEvent(event);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    placement_->shown();
    QMainWindow::showEvent(event);
}
