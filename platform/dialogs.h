// Every modal question of the window programs goes through this interface: message boxes, the input box,
// the common dialogs (open, save, colour, font) and the folder browser. QtDialogs shows real dialogs;
// ScriptedDialogs records each call and answers from queues, so tests can drive every flow.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

class QWidget;

namespace dlg {

// Message-box style: one button set plus one icon, added together.
enum Buttons : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum Icon : int { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// Which button Enter presses, added to the style too; the first is the default unless one of these says
// otherwise. A question whose Yes destroys something takes DefaultButton2, so that Enter answers No.
enum DefaultButton : int { DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512 };
enum Answer : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Open/save dialog flags the programs use.
constexpr uint32_t kOverwritePrompt = 0x2;
constexpr uint32_t kHideReadOnly = 0x4;
constexpr uint32_t kPathMustExist = 0x800;
constexpr uint32_t kFileMustExist = 0x1000;

// The common dialog's state, which persists between uses as the windows keep it.
struct CommonDialogState {
    QString fileName;     // full path chosen (and proposed)
    QString fileTitle;    // name part of fileName
    QString filter;       // "Text (*.a)|*.a|Other (*.b)|*.b"
    int filterIndex = 1;  // 1-based
    uint32_t flags = 0;
    QString dialogTitle;
    QString initDir;
    QString defaultExt;
    QColor color = Qt::black;
    QFont font;
};

// The chosen name with the extension of the selected filter appended when it ends in none of that filter's
// extensions ("take.mp3" under "Wav File(*.wav)|*.wav" becomes "take.mp3.wav"), so that a file's name always
// says what the program writes into it. A filter that allows any extension leaves the name as it is.
QString withFilterExtension(const QString& fileName, const QString& filter, int filterIndex);

// The answers of a style's buttons in the order they are shown, and the one Enter gives.
std::vector<int> buttonAnswers(int style);
int defaultAnswer(int style);

// The file a file dialog offers when it opens: its file name, inside its initial folder unless the name is
// a full path; "" when it offers none. Enter in the dialog chooses this file.
QString offeredFile(const CommonDialogState& state);

// Converts a "name|pattern|name|pattern" filter into Qt's "name;;name" form (patterns taken from each name
// when it lists them, else appended).
QStringList qtFilters(const QString& filter);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // style = Buttons + Icon; returns an Answer.
    virtual int msgBox(QWidget* parent, const QString& text, int style, const QString& title) = 0;
    // false when cancelled.
    virtual bool inputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& def,
                          QString* out) = 0;
    // Each returns false when the user cancelled; the state keeps what the dialog reports.
    virtual bool showOpen(QWidget* parent, CommonDialogState& state) = 0;
    virtual bool showSave(QWidget* parent, CommonDialogState& state) = 0;
    virtual bool showColor(QWidget* parent, CommonDialogState& state) = 0;
    virtual bool showFont(QWidget* parent, CommonDialogState& state) = 0;
    // false when cancelled; *folder is the chosen folder.
    virtual bool browseForFolder(QWidget* parent, const QString& title, QString* folder) = 0;
};

class QtDialogs : public Dialogs {
public:
    int msgBox(QWidget* parent, const QString& text, int style, const QString& title) override;
    bool inputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& def,
                  QString* out) override;
    bool showOpen(QWidget* parent, CommonDialogState& state) override;
    bool showSave(QWidget* parent, CommonDialogState& state) override;
    bool showColor(QWidget* parent, CommonDialogState& state) override;
    bool showFont(QWidget* parent, CommonDialogState& state) override;
    bool browseForFolder(QWidget* parent, const QString& title, QString* folder) override;
};

// Test double: records every call and answers from queues. An unscripted question is recorded as
// unexpected and answered with Cancel (or the dialog's cancel), so a test sees it rather than hangs.
class ScriptedDialogs : public Dialogs {
public:
    // A message answer that presses Enter: the box's default button.
    static constexpr int kEnter = 0;
    struct Call {
        QString kind;  // "msg", "input", "open", "save", "color", "font", "folder"
        QString text;
        QString title;
        int style = 0;
        QString filter;
        int filterIndex = 0;
        uint32_t flags = 0;
        QString fileName;
    };
    struct FileAnswer {
        bool ok;
        QString fileName;  // "" with ok: Enter, which takes the file the dialog offers (none: cancelled)
        int filterIndex;   // 0 keeps the state's index
    };
    // A file answer that presses Enter in the dialog as it opens.
    static FileAnswer enter() { return FileAnswer{true, QString(), 0}; }
    struct ColorAnswer {
        bool ok;
        QColor color;
    };
    struct FontAnswer {
        bool ok;
        QFont font;
    };
    struct TextAnswer {
        bool ok;
        QString text;
    };

    std::deque<int> msgAnswers;
    std::deque<TextAnswer> inputAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::deque<ColorAnswer> colorAnswers;
    std::deque<FontAnswer> fontAnswers;
    std::deque<TextAnswer> folderAnswers;
    std::vector<Call> calls;
    int unexpected = 0;

    // Every message box text shown so far, in order.
    QStringList messages() const;

    int msgBox(QWidget* parent, const QString& text, int style, const QString& title) override;
    bool inputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& def,
                  QString* out) override;
    bool showOpen(QWidget* parent, CommonDialogState& state) override;
    bool showSave(QWidget* parent, CommonDialogState& state) override;
    bool showColor(QWidget* parent, CommonDialogState& state) override;
    bool showFont(QWidget* parent, CommonDialogState& state) override;
    bool browseForFolder(QWidget* parent, const QString& title, QString* folder) override;

private:
    bool file(const QString& kind, CommonDialogState& state);
};

}  // namespace dlg
