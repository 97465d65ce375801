#pragma once
// The main window: a fixed client area below the menu bar, every control at its place from the
// layout table (MainLayout.h), built in code. The colour lives only in the positions of the
// three scroll bars; RefreshDisplay derives every other view from them.
//
// Each handler is named after its control and event (sbRChange, btnWebSafeClick,
// pbRMouseDown, ...) and is public, so tests and tools drive the window the way its events do.
#include "PointerConfinement.h"
#include "TColor.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>

class Announcer;
class ClientArea;
class ScreenPickCommand;
class WindowPlacement;
class ImageControl;
class ImageView;
class KeyPreview;
class PaintBox;
class QAction;
class QColorDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QScrollBar;

class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // How long the scroll bars' keys rest before a screen reader hears the colour they left: a
    // held key says it a few times a second at most.
    static constexpr int ChannelRestMs = 300;

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMenuBar* mnuMain = nullptr;
    QMenu* mnuMainFile = nullptr;
    QAction* mnuMainFilePick = nullptr;
    // The current colour in every format, filled in each time it opens.
    QMenu* mnuMainFileCopyAs = nullptr;
    QAction* mnuMainFilePaste = nullptr;
    QAction* mnuMainFileQuit = nullptr;
    QMenu* mnuMainHelp = nullptr;
    QAction* mnuMainHelpAbout = nullptr;
    QScrollBar* sbR = nullptr;
    QLabel* lblR = nullptr;
    QScrollBar* sbG = nullptr;
    QLabel* lblG = nullptr;
    QScrollBar* sbB = nullptr;
    QLabel* lblB = nullptr;
    PaintBox* pbR = nullptr;
    PaintBox* pbG = nullptr;
    PaintBox* pbB = nullptr;
    QLabel* lblHexValue = nullptr;
    QLineEdit* txtHexValue = nullptr;
    QPushButton* btnWebSafe = nullptr;
    QPushButton* btnColorPicker = nullptr;
    QColorDialog* ColorDialog = nullptr;
    PaintBox* pbColor = nullptr;
    ImageControl* ImageSpectrum1 = nullptr;
    QPushButton* btnLighter = nullptr;
    QPushButton* btnDarker = nullptr;
    ImageControl* ImageSpectrum2 = nullptr;

    // The colour dialog, made on first use: building it costs start-up time that most runs
    // never need back.
    [[nodiscard]] QColorDialog* colorDialog();

    // The surface below the menu bar on which the controls lie and the decoration is drawn.
    [[nodiscard]] QWidget* client() const;

    // The current colour, composed from the three positions.
    [[nodiscard]] TColor currentColor() const;

    // Sets the three channels (each clamped to 0..255) and refreshes the display once: while
    // one channel changes, its change event draws nothing, as the others still follow. Every
    // command that sets a colour goes through here.
    void setColor(int red, int green, int blue);
    void setColor(TColor color);

    // The swatch's context menu: the Copy As items and Paste Colour. Made on first use.
    [[nodiscard]] QMenu* swatchMenu();

    // The controls a colour can be picked from with the pointer.
    [[nodiscard]] std::array<ImageView*, 5> pickables() const;

    // How many calls of RefreshDisplay have drawn (not returned at once while blocked).
    [[nodiscard]] int refreshCount() const { return refreshCount_; }

    // Pick a colour from anywhere on the screen (F9).
    void mnuMainFilePickClick();
    // Sets the colour from the clipboard's text; a text that is no colour changes nothing and
    // is named in a message box.
    void mnuMainFilePasteClick();
    // Puts a colour code on the clipboard.
    void copyColorCode(const QString& code);
    void pbColorContextMenu(const QPoint& at);
    void mnuMainFileQuitClick();
    void mnuMainHelpAboutClick();
    void FormCreate();
    // Draws the decoration on the client area, then refreshes the display.
    void FormPaint(QPainter& canvas);
    void sbRChange();
    void sbGChange();
    void sbBChange();
    // `Key` is the typed character: Enter is 13. Setting it to the null character consumes it.
    void txtHexValueKeyPress(QChar& Key);
    void btnWebSafeClick();
    void btnColorPickerClick();
    void ImageSpectrum1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageSpectrum1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageSpectrum1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbRMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbGMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbBMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbRMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void pbGMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void pbBMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void pbRMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbGMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbBMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void btnLighterClick();
    void btnDarkerClick();
    void pbColorDblClick();
    // `Key` is a Qt key code (Qt::Key_Escape, Qt::Key_F8, Qt::Key_F12); `Shift` is not read.
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift = {});
    void ImageSpectrum2MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageSpectrum2MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageSpectrum2MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    void RefreshDisplay();
    void RegenerateSpectra();

    // Ends every drag under way and frees the pointer, without picking. For drags whose
    // release never reaches their control (a modal window opened, the window deactivated).
    void endDrags();

    [[nodiscard]] const PointerConfinement& confinement() const { return confinement_; }

    // What a screen reader hears without a move of the focus: the colour each command leaves,
    // "not a colour code" after Enter on a bad code.
    [[nodiscard]] Announcer* announcer() const { return announcer_; }

    // The screen-pick command, once F9 or its menu item has been used (null before).
    [[nodiscard]] ScreenPickCommand* screenPick() const { return screenPick_; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class CommandResult;

    void createControls();
    void wireHandlers();
    void runFormCreate();

    // The one pattern behind the fifteen pick handlers.
    void controlMouseDown(ImageView* control, int X, int Y);
    void controlMouseMove(ImageView* control, int X, int Y);
    void controlMouseUp(ImageView* control, int X, int Y);
    void PickFrom(ImageView* control, int X, int Y);
    // Replaces a menu's items with the current colour's codes, each copying itself.
    void fillCopyAsItems(QMenu* menu);
    // Tells a screen reader the current colour, unless a command is still under way.
    void announceColour();
    // "Colour #3366CC" in the run's language.
    [[nodiscard]] QString colourAnnouncement() const;
    // A scroll bar moved by the user (a key, the pointer); the colour is said when they rest.
    void channelStepped();
    void channelsRest();

    ClientArea* client_ = nullptr;
    PointerConfinement confinement_;
    ScreenPickCommand* screenPick_ = nullptr;
    QMenu* swatchMenu_ = nullptr;
    Announcer* announcer_ = nullptr;
    int commandDepth_ = 0;
    QTimer channelRest_;
    TColor colourBeforeSteps_ = 0;
    int refreshCount_ = 0;
    WindowPlacement* placement_ = nullptr;
    std::unique_ptr<KeyPreview> keyPreview_;
};

extern TfrmMain* frmMain;

// While set, RefreshDisplay returns at once: commands that set several channels refresh once.
extern bool RefreshBlocked;
// While set, the channel bars and the spectra show web-safe colours; F8 switches it.
extern bool WebSafeView;
