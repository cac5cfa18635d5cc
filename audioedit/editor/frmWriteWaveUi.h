// The audio editor's controls: every widget and action of the main window, owned by the window through
// Qt's parent chain. The window inherits this struct privately; other code reaches them through ui().
#pragma once

#include <array>

#include "audioedit/editor/LanguageRules.h"

// Forward declarations are enough, because the struct holds only pointers.
class QAction;
class QComboBox;
class QDial;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace soundloft {

// A plain aggregate of pointers, all null until buildMenus and buildLayout fill them. The window
// or its client owns every object, so the struct deletes nothing.
struct frmWriteWaveUi {
    QMenu* File = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Fopen = nullptr;
    QAction* cmdwav = nullptr;
    QAction* Open1 = nullptr;
    QAction* ogg = nullptr;
    QAction* aiff = nullptr;
    // A bare action on the menu bar, not a menu.
    QAction* Mic = nullptr;
    QMenu* opt1 = nullptr;
    QMenu* language = nullptr;
    // The brace initialiser sets every slot to null; buildMenus fills each one in kLanguageItems
    // order.
    std::array<QAction*, kLanguageItemCount> languageItems{};
    QMenu* help = nullptr;
    QAction* helpfile = nullptr;
    QAction* about = nullptr;

    // Several of these frames sit inside another frame's rectangle, but every one is a direct
    // child of the client.
    QGroupBox* Frame9 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame11 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QGroupBox* Frame8 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame10 = nullptr;

    QLabel* lblTime = nullptr;
    QLabel* lblAudio = nullptr;
    // Bars 0–5 are the middle row, 6–11 the bottom row and 12–17 the top row, right to left. All
    // start hidden.
    std::array<QFrame*, 18> Shape1{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbHH = nullptr;
    QComboBox* CmbMM = nullptr;
    QComboBox* CmbSS = nullptr;
    QPushButton* CmdGoto = nullptr;

    QPushButton* CmdBack = nullptr;
    QPushButton* cmdPlay = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* CmdPause = nullptr;
    QPushButton* CmdStep = nullptr;
    // The range starts at 0–0.
    QSlider* Slider1 = nullptr;
    // The range is 0–65, with notches shown.
    QDial* Knob1 = nullptr;
    QLabel* speakerPicture = nullptr;

    QLabel* Txtin = nullptr;
    QLabel* TxtOut = nullptr;
    QPushButton* CmdSetin = nullptr;
    QPushButton* CmdOut = nullptr;
    QPushButton* CmdSetNew = nullptr;
    // The texts are "56", "96", "128" and "256", in that order, and Option3 starts checked.
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QPushButton* CmdSaveas = nullptr;

    QLabel* Label4 = nullptr;
    QPushButton* CmdPlayTemp = nullptr;
    QPushButton* CmdStopTemp = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* CdmEnd = nullptr;
    QPushButton* CmdaddList = nullptr;

    QListWidget* List1 = nullptr;
    QPushButton* CmdPlayList = nullptr;
    // It occupies the same rectangle as CmdPlayList.
    QPushButton* CmdStopList = nullptr;
    QPushButton* CmdUp = nullptr;
    QPushButton* CmdDown = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* CmdCreate = nullptr;

    // These three are created hidden and never placed.
    QPushButton* btnLoadFile = nullptr;
    QPushButton* btnConvert = nullptr;
    QLineEdit* Text4 = nullptr;
    // The interval is 1000 ms, and the layout does not start the timer.
    QTimer* Timer1 = nullptr;
};

}  // namespace soundloft
