// The hidden player control of the audio editor: one wave-audio device under its own alias, driven by
// writing command words to Command, with positions in milliseconds, a periodic StatusUpdate while the
// device is open and Done when a notified play ends. Commands it cannot carry out have no effect; the last
// result code is kept for whoever wants to look.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace mci {

class CommandInterpreter;

class PlayerControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(QString Command READ Command WRITE setCommand)
    Q_PROPERTY(int From READ From WRITE setFrom)
    Q_PROPERTY(int Position READ Position)
    Q_PROPERTY(int Length READ Length)
    Q_PROPERTY(bool Notify READ Notify WRITE setNotify)
public:
    // The alias must be unique among the interpreter's devices (the control's name suits).
    PlayerControl(CommandInterpreter& mci, const QString& alias, QObject* parent = nullptr);
    ~PlayerControl() override;

    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    // "Open", "Close", "Play", "Pause", "Stop", "Prev", in any case.
    QString Command() const { return m_command; }
    void setCommand(const QString& command);
    // Start of the next "Play" only.
    int From() const { return m_from; }
    void setFrom(int ms);
    int Position() const;
    int Length() const;
    // Kept until changed: a play sent while it is true raises Done when it ends, is stopped or replaced.
    bool Notify() const { return m_notify; }
    void setNotify(bool notify) { m_notify = notify; }

    void setUpdateInterval(int ms) { m_update.setInterval(ms); }
    int lastError() const { return m_lastError; }
    bool isOpen() const;

signals:
    void StatusUpdate();
    // code is an mci::NotifyStatus value.
    void Done(int code);

private:
    int open();
    int close();
    int play();
    int pause();
    int statusNumber(const QString& item) const;
    void onUpdate();

    CommandInterpreter& m_mci;
    QString m_alias;
    QString m_fileName;
    QString m_command;
    int m_from = 0;
    bool m_fromSet = false;
    bool m_notify = true;  // list playback relies on Done after every play without setting it
    int m_lastError = 0;
    QTimer m_update;
};

}  // namespace mci
