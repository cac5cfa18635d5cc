// Real and scripted implementations of the modal dialogs.
#include "platform/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace dlg {

// Filters come in name/pattern pairs, so a trailing name with no pattern is dropped. Semicolons
// between patterns become spaces, and any parenthesised text in the name is replaced by the real
// patterns. For example, "Text (*.a)|*.a;*.b" gives "Text (*.a *.b)", and "Wav|*.wav" gives "Wav
// (*.wav)".
QStringList qtFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i];
        QString pats = parts[i + 1];
        pats.replace(';', ' ');
        result << (name.contains('(') ? name.left(name.indexOf('(')).trimmed() + " (" + pats + ")"
                                      : name + " (" + pats + ")");
    }
    return result;
}

QString withFilterExtension(const QString& fileName, const QString& filter, int filterIndex) {
    const QStringList parts = filter.split('|');
    // This is the index of the pattern part of the 1-based filterIndex: filter 1 gives 1 and
    // filter 2 gives 3. An index past the list, an index below 1 or an empty name leaves the name
    // as it is.
    const int at = 2 * (filterIndex - 1) + 1;
    if (fileName.isEmpty() || filterIndex < 1 || at >= parts.size()) return fileName;
    QString first;
    for (const QString& raw : parts[at].split(';')) {
        const QString pattern = raw.trimmed();
        // Any pattern without a fixed extension stops the search, even after fixed ones. An empty
        // pattern part also ends here.
        if (!pattern.startsWith("*.")) return fileName;  // no fixed extension to hold to
        const QString ext = pattern.mid(1);
        if (ext.contains('*') || ext.contains('?')) return fileName;
        // The name must be longer than the extension, so a bare ".wav" still gets ".wav" appended
        // and becomes ".wav.wav".
        if (fileName.endsWith(ext, Qt::CaseInsensitive) && fileName.size() > ext.size()) return fileName;
        if (first.isEmpty()) first = ext;
    }
    return first.isEmpty() ? fileName : fileName + first;
}

// The low three bits pick the button set. The values 6 and 7 name no set and fall back to OK
// alone.
std::vector<int> buttonAnswers(int style) {
    switch (style & 0x7) {
        case OKCancel:
            return {OK, Cancel};
        case AbortRetryIgnore:
            return {Abort, Retry, Ignore};
        case YesNoCancel:
            return {Yes, No, Cancel};
        case YesNo:
            return {Yes, No};
        case RetryCancel:
            return {Retry, Cancel};
        default:
            return {OK};
    }
}

int defaultAnswer(int style) {
    const std::vector<int> answers = buttonAnswers(style);
    // Bits 8 and 9 give the default's position, clamped to the last button. For example, YesNo +
    // DefaultButton2 = 260 gives index 1, which is No. YesNo + DefaultButton3 gives index 2, which
    // is clamped to 1 and also gives No.
    const size_t index = static_cast<size_t>((style >> 8) & 0x3);
    return answers[std::min(index, answers.size() - 1)];
}

// ---- Qt dialogs ----

int QtDialogs::msgBox(QWidget* parent, const QString& text, int style, const QString& title) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // Bits 4 to 6 hold the icon. Any value other than the four known icons shows none.
    switch (style & 0x70) {
        case Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Information:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // Every answer that is not one of the first six maps to No. This includes No itself.
    auto standardButton = [](int answer) {
        switch (answer) {
            case OK:
                return QMessageBox::Ok;
            case Cancel:
                return QMessageBox::Cancel;
            case Abort:
                return QMessageBox::Abort;
            case Retry:
                return QMessageBox::Retry;
            case Ignore:
                return QMessageBox::Ignore;
            case Yes:
                return QMessageBox::Yes;
            default:
                return QMessageBox::No;
        }
    };
    const std::vector<int> answers = buttonAnswers(style);
    QMessageBox::StandardButtons set;
    for (const int answer : answers) set |= standardButton(answer);
    box.setStandardButtons(set);
    box.setDefaultButton(standardButton(defaultAnswer(style)));
    // With standard buttons, exec() returns the clicked button's value, which is mapped back to an
    // Answer below.
    const int clicked = box.exec();
    for (const int answer : answers)
        if (standardButton(answer) == clicked) return answer;
    // Closing the box by its close button counts as Cancel where there is one, else as the only button.
    return (style & 0x7) == YesNo ? No : (answers.size() > 1 ? Cancel : OK);
}

bool QtDialogs::inputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& def,
                         QString* out) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, def, &ok);
    if (ok && out) *out = text;
    return ok;
}

static void fillFileResult(CommonDialogState& state, const QString& chosen, const QStringList& filters,
                           const QString& selectedFilter) {
    state.fileName = chosen;
    state.fileTitle = QFileInfo(chosen).fileName();
    // The index is updated only when the chosen Qt filter is one of those built here. Otherwise
    // the previous index stays.
    const int idx = filters.indexOf(selectedFilter);
    if (idx >= 0) state.filterIndex = idx + 1;
}

// The nearest folder that exists at or above a path: a missing initial folder would otherwise be offered as
// a file name in a folder above it.
static QString existingFolder(const QString& path) {
    // The path is made absolute before walking up, and each step takes the parent folder. If the
    // parent equals the folder itself, there is nowhere left to go, and "" means no folder at or
    // above the path exists.
    QString folder = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder) return QString();
        folder = up;
    }
    return folder;
}

QString offeredFile(const CommonDialogState& state) {
    if (state.fileName.isEmpty()) return QString();
    if (QFileInfo(state.fileName).isAbsolute() || state.initDir.isEmpty()) return state.fileName;
    const QString dir = existingFolder(state.initDir);
    // If no part of the initial folder exists, the bare file name is offered.
    return dir.isEmpty() ? state.fileName : dir + "/" + state.fileName;
}

// The offered file comes first. Failing that, the nearest existing initial folder is used, and
// failing that, "".
static QString startPath(const CommonDialogState& state) {
    const QString offered = offeredFile(state);
    if (!offered.isEmpty()) return offered;
    return state.initDir.isEmpty() ? QString() : existingFolder(state.initDir);
}

bool QtDialogs::showOpen(QWidget* parent, CommonDialogState& state) {
    const QStringList filters = qtFilters(state.filter);
    QFileDialog d(parent, state.dialogTitle, startPath(state));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // An open dialog whose flags let the file be new (a target to write) takes any name.
    d.setFileMode((state.flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d.setNameFilters(filters);
    // An index outside the filter list leaves Qt's own choice of filter.
    if (state.filterIndex >= 1 && state.filterIndex <= filters.size())
        d.selectNameFilter(filters[state.filterIndex - 1]);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    fillFileResult(state, d.selectedFiles().first(), filters, d.selectedNameFilter());
    return true;
}

bool QtDialogs::showSave(QWidget* parent, CommonDialogState& state) {
    const QStringList filters = qtFilters(state.filter);
    QFileDialog d(parent, state.dialogTitle, startPath(state));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setNameFilters(filters);
    // Qt asks before overwriting by default, so the question is switched off unless the flags ask
    // for it.
    if (!(state.flags & kOverwritePrompt)) d.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt appends this suffix when the typed name has none.
    if (!state.defaultExt.isEmpty()) d.setDefaultSuffix(state.defaultExt);
    if (state.filterIndex >= 1 && state.filterIndex <= filters.size())
        d.selectNameFilter(filters[state.filterIndex - 1]);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    fillFileResult(state, d.selectedFiles().first(), filters, d.selectedNameFilter());
    return true;
}

bool QtDialogs::showColor(QWidget* parent, CommonDialogState& state) {
    // A cancelled colour dialog returns an invalid colour, which leaves the state's colour
    // untouched.
    const QColor c = QColorDialog::getColor(state.color, parent, state.dialogTitle);
    if (!c.isValid()) return false;
    state.color = c;
    return true;
}

bool QtDialogs::showFont(QWidget* parent, CommonDialogState& state) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, state.font, parent, state.dialogTitle);
    if (ok) state.font = f;
    return ok;
}

bool QtDialogs::browseForFolder(QWidget* parent, const QString& title, QString* folder) {
    // The browser starts in *folder when one is given. An empty result is the cancel, and folder
    // may be null.
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder ? *folder : QString());
    if (chosen.isEmpty()) return false;
    if (folder) *folder = chosen;
    return true;
}

// ---- scripted dialogs ----

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const Call& c : calls)
        if (c.kind == "msg") out << c.text;
    return out;
}

// The call is recorded before answering, so even an unscripted box appears in calls and
// messages().
int ScriptedDialogs::msgBox(QWidget*, const QString& text, int style, const QString& title) {
    calls.push_back(Call{"msg", text, title, style, {}, 0, 0, {}});
    if (msgAnswers.empty()) {
        const int buttons = style & 0x7;
        // An OK-only box needs no decision, so answering it unscripted is not counted as
        // unexpected.
        if (buttons != OKOnly) ++unexpected;
        return buttons == OKOnly ? OK : (buttons == YesNo ? No : Cancel);
    }
    const int a = msgAnswers.front();
    msgAnswers.pop_front();
    // Any other queued value is returned as given, even if it is not a button of this style.
    return a == kEnter ? defaultAnswer(style) : a;
}

bool ScriptedDialogs::inputBox(QWidget*, const QString& prompt, const QString& title, const QString&,
                               QString* out) {
    // Only the prompt and title are recorded. The default text is not.
    calls.push_back(Call{"input", prompt, title, 0, {}, 0, 0, {}});
    if (inputAnswers.empty()) {
        ++unexpected;
        return false;
    }
    const TextAnswer a = inputAnswers.front();
    inputAnswers.pop_front();
    if (a.ok && out) *out = a.text;
    return a.ok;
}

bool ScriptedDialogs::file(const QString& kind, CommonDialogState& state) {
    calls.push_back(
        Call{kind, {}, state.dialogTitle, 0, state.filter, state.filterIndex, state.flags, state.fileName});
    if (fileAnswers.empty()) {
        ++unexpected;
        return false;
    }
    const FileAnswer a = fileAnswers.front();
    fileAnswers.pop_front();
    // A cancelled answer leaves the state exactly as it was.
    if (!a.ok) return false;
    // Enter in a dialog that offers no file chooses nothing: the user can only cancel it.
    const QString chosen = a.fileName.isEmpty() ? offeredFile(state) : a.fileName;
    // Enter with nothing offered returns false but is not counted as unexpected, because the
    // answer was scripted.
    if (chosen.isEmpty()) return false;
    // The scripted name is taken as given, whatever the flags, and no filter extension is added.
    state.fileName = chosen;
    state.fileTitle = QFileInfo(chosen).fileName();
    if (a.filterIndex > 0) state.filterIndex = a.filterIndex;
    return true;
}

// Open and save share one answer queue, fileAnswers, told apart only by the recorded kind.
bool ScriptedDialogs::showOpen(QWidget*, CommonDialogState& state) {
    return file("open", state);
}
bool ScriptedDialogs::showSave(QWidget*, CommonDialogState& state) {
    return file("save", state);
}

// Colour and font calls record the flags but no style, filter or file name.
bool ScriptedDialogs::showColor(QWidget*, CommonDialogState& state) {
    calls.push_back(Call{"color", {}, state.dialogTitle, 0, {}, 0, state.flags, {}});
    if (colorAnswers.empty()) {
        ++unexpected;
        return false;
    }
    const ColorAnswer a = colorAnswers.front();
    colorAnswers.pop_front();
    if (a.ok) state.color = a.color;
    return a.ok;
}

bool ScriptedDialogs::showFont(QWidget*, CommonDialogState& state) {
    calls.push_back(Call{"font", {}, state.dialogTitle, 0, {}, 0, state.flags, {}});
    if (fontAnswers.empty()) {
        ++unexpected;
        return false;
    }
    const FontAnswer a = fontAnswers.front();
    fontAnswers.pop_front();
    if (a.ok) state.font = a.font;
    return a.ok;
}

// The starting folder in *folder is neither recorded nor used, and *folder is written only when
// the answer is ok and folder is not null.
bool ScriptedDialogs::browseForFolder(QWidget*, const QString& title, QString* folder) {
    calls.push_back(Call{"folder", {}, title, 0, {}, 0, 0, {}});
    if (folderAnswers.empty()) {
        ++unexpected;
        return false;
    }
    const TextAnswer a = folderAnswers.front();
    folderAnswers.pop_front();
    if (a.ok && folder) *folder = a.text;
    return a.ok;
}

}  // namespace dlg
