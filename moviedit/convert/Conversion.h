// The conversion's state behind the main window: the tool runner's record and the last tool's failure,
// the long operation in progress and its step counter, the source's work names, and the progress and
// presets windows while they exist. The window's handlers drive it; nothing else writes it.
#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "moviedit/convert/ShellAndWait.h"
#include "moviedit/convert/VideoStreamRate.h"
#include "platform/dialogs.h"
#include "shared/language.h"

class QWidget;
class frmConverting;
class frmSetting;

class Conversion {
public:
    // tables: the window's language tables (their texts name the steps and the errors); makeProgressForm
    // creates the progress window when a step first needs it.
    Conversion(const lang::Tables& tables, std::function<frmConverting*()> makeProgressForm);
    ~Conversion();
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // ---- the long operation in progress: the frame extraction or the rebuild ----
    // Starts one: the last tool's failure is forgotten; extracting tells the extraction from the rebuild.
    void beginOperation(bool extracting);
    bool isGettingFrames() const { return m_isGettingFrames; }
    void stopGettingFrames() { m_isGettingFrames = false; }
    int nextStep() { return ++m_stepCounter; }
    void resetSteps() { m_stepCounter = 0; }
    int stepCounter() const { return m_stepCounter; }
    int extractStepTotal() const { return kExtractStepTotal; }
    int convertStepTotal() const { return kConvertStepTotal; }
    // The progress captions of both operations, from the language tables.
    QString extractLabel() const;
    QString convertLabel() const;
    // The first extraction of the run has loaded frame 0: the canvas takes the mouse from then on.
    bool framesReady() const { return m_framesReady; }
    void setFramesReady(bool ready) { m_framesReady = ready; }

    // ---- the tool runner: every tool run of the program goes through this record ----
    const ShellProcessRecord& processRecord() const { return m_record; }
    // The runner's wait slice, its first folder and the run log the user can read; the older log is off.
    void setUpRunner(int waitSliceMs, const QString& workingFolder, const QString& runLogFile);
    // The older log of start, end and forced termination lines, kept below its size limit.
    void enableLog(const QString& logFile);
    void setWorkingFolder(const QString& folder) { m_record.workingFolder = folder; }
    // Runs one tool command in the working folder; true when it ended by itself with exit status 0. Any
    // other end but a Cancel leaves the step and the tool's reason in toolFailure.
    bool runTool(const QString& toolCommand);
    // Kills the tool that runs on the record; true when there was one to kill.
    bool KillProcess();
    bool toolRunning() const { return m_record.running; }
    bool toolCancelled() const { return m_record.killed; }
    // "step, tool:" and the tool's reason for the last failed run of a long operation; the operation's
    // error box shows it below its message. Empty when nothing failed or the user cancelled.
    const QString& toolFailure() const { return m_toolFailure; }
    void clearToolFailure() { m_toolFailure.clear(); }
    // The last failed tool met a damaged stream and kept what it could decode, in its own words; any other
    // failure (a full disk, a file it could not write) is no damage but a failure.
    bool toolKeptWhatItCould() const;
    // A failure of the operation's own (a copy that could not be made), shown as a tool's reason is.
    void setFailure(const QString& reason) { m_toolFailure = reason; }
    // An error message with toolFailure below it, when there is one.
    QString errorWithToolFailure(int index) const;

    // ---- the movie made: its video's rate ----
    // Measures a movie's video on a worker thread while the window thread goes on handling its events, as
    // during a tool run: a long movie is read to its end without freezing the windows. Stopped (by Cancel
    // or by closing the window), it measures nothing.
    std::optional<streamrate::VideoStream> measureMovie(const QString& path);
    bool measuring() const { return m_measureStop != nullptr; }
    // Stops the measure under way; true when there was one.
    bool stopMeasuring();

    // ---- the source movie and its work names ----
    // "open" once a source was chosen in the open dialog or typed as the path of an existing file; a
    // typed path that names no file leaves it as it was.
    const QString& sourceKind() const { return m_sourceKind; }
    void setSourceKind(const QString& kind) { m_sourceKind = kind; }
    bool sourceOpened() const { return m_sourceKind == QLatin1String(kSourceOpened); }
    const QString& sourceCopyName() const {
        return m_sourceCopyName;
    }                                                               // the source's copy in the work folder
    const QString& workBaseName() const { return m_workBaseName; }  // names the work files of a run
    void setWorkBaseName(const QString& name) { m_workBaseName = name; }
    const QString& sourceFolder() const { return m_sourceFolder; }
    void setSourceFolder(const QString& folder) { m_sourceFolder = folder; }
    // The source movie's open dialog; it keeps its last name from one use to the next. The chosen file,
    // or none when the dialog was cancelled or gave no name.
    std::optional<QString> askSourceMovie(dlg::Dialogs& dialogs, QWidget* parent, const QString& title);
    static constexpr char kSourceOpened[] = "open";

    // ---- the conversion's windows ----
    frmConverting* progressForm() const { return m_progressForm.get(); }  // null when none exists
    frmConverting& loadProgressForm();                                    // creates and loads it if needed
    void closeProgressWindow();                                           // unloads it, if loaded
    void progressFormDestroyed(frmConverting* form);  // the window is being deleted already
    frmSetting* settingWindow() const;                // the presets window while it is open
    void setSettingWindow(frmSetting* window);

private:
    static constexpr int kExtractStepTotal = 3;
    static constexpr int kConvertStepTotal = 8;
    struct ProgressFormDeleter {
        void operator()(frmConverting* form) const;
    };

    const lang::Tables& m_tables;
    std::function<frmConverting*()> m_makeProgressForm;
    ShellProcessRecord m_record;
    QString m_toolFailure;
    bool m_isGettingFrames = false;
    bool m_framesReady = false;
    int m_stepCounter = 0;
    QString m_sourceKind;
    QString m_sourceCopyName = QStringLiteral("vfsrc");
    QString m_workBaseName;
    QString m_sourceFolder;
    dlg::CommonDialogState m_sourceDialog;
    std::unique_ptr<frmConverting, ProgressFormDeleter> m_progressForm;
    QPointer<frmSetting> m_settingWindow;
    std::atomic<bool>* m_measureStop = nullptr;  // the measure's stop flag while one runs
};
