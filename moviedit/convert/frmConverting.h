// The progress window of a long operation: the step caption, a bar that keeps moving while tools run,
// and Cancel, which ends the running tool. It has no Qt parent, so disabling the main window during the
// operation leaves Cancel usable; the main window owns it.
#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;
class QTimer;
class frmPaint;
class Conversion;

// The progress window's controls, owned by the window.
struct frmConvertingUi {
    QProgressBar* pb = nullptr;
    QTimer* tmr = nullptr;
    QPushButton* cmdCCancel = nullptr;
};

class frmConverting : public QDialog, private frmConvertingUi {
    Q_OBJECT
public:
    explicit frmConverting(frmPaint& owner);
    ~frmConverting() override;

    static constexpr int kTickMs = 200;
    static constexpr int kBarStep = 10;

    bool isLoaded() const { return m_loaded; }
    void Form_Load();    // bar at 0, timer on, texts and captions
    void Form_Unload();  // timer off; the main caption falls back when the window is not shown
    void tmr_Timer();
    void cmdCCancel_Click();
    // The title bar's font, which the window's width is fitted to, and the width a caption needs in it.
    static QFont captionFont();
    static int widthForCaption(const QString& caption);
    // The owner is going away: its death must not bring this window back.
    void detachOwner() { m_owner = nullptr; }
    // How far the bar moves at each tick.
    int progressStep() const { return m_progressStep; }
    // The window's controls, for the code and tests that drive it from outside.
    frmConvertingUi& ui() { return *this; }
    const frmConvertingUi& ui() const { return *this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;

private:
    void fitCaptions(const Conversion& conversion);
    void setWidth(int width);  // the bar and Cancel keep their margins and Cancel stays centred

    frmPaint* m_owner;
    int m_progressStep = 0;
    bool m_loaded = false;
};
