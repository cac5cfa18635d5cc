// The multimedia command interpreter: command strings in, result codes and reply texts out. It owns every
// device opened through it, by alias; "close all" closes them all. Notifications of commands sent with
// "notify" arrive later through notified(), always from the event loop, never inside the command.
// File names in commands are never handed to a shell; Windows drive-C paths map to the drive-C folder.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>

#include "platform/mci/mciparse.h"

namespace mci {

class Device;

class CommandInterpreter : public QObject {
    Q_OBJECT
public:
    explicit CommandInterpreter(QObject* parent = nullptr);
    ~CommandInterpreter() override;

    // Carries out one command string; returns an mci::Error code. reply receives the text of a status
    // query (empty otherwise) and may be null.
    int sendString(const QString& command, QString* reply = nullptr);
    // The same for a command already read, e.g. one built by a caller holding a file name with blanks.
    int execute(const Command& cmd, QString* reply = nullptr);

    // The sound font the sequencer plays with.
    void setSoundFont(const QString& path) { m_soundFont = path; }
    bool isOpen(const QString& alias) const;
    // The file and the system's reason when the last command failed on opening or saving a file (a full
    // disk, a file that is not a regular file); empty when it did not fail that way.
    const QString& fileFailure() const { return m_fileFailure; }
    // Why the last command failed on the file at path (a name as commands take it), without the file: the
    // system's reason when it failed on that file, else the sentence of the code. For a caller that names
    // its own file, such as the one a working file was to become.
    QString failureReason(const QString& path, int code) const;

signals:
    // status is an mci::NotifyStatus value.
    void notified(const QString& alias, int status);

private:
    struct Entry {
        std::unique_ptr<Device> device;
        bool notifyPending = false;
    };
    using Devices = std::map<QString, Entry>;  // keyed by lower-case alias

    int open(const Command& cmd);
    // Takes the key by value: "close all" passes the key stored in the entry this erases.
    int close(QString key);
    // Ends an outstanding notification of a device with the given status.
    void settle(const QString& key, int status);
    void post(const QString& alias, int status);

    Devices m_devices;
    std::map<QString, QString> m_aliasCase;  // lower-case alias to the alias as opened
    QString m_soundFont;
    QString m_fileFailure;
};

// Maps a file name from a command to a local path: drive-C names to the drive-C folder, names resolved
// case-insensitively against existing folders.
QString localPath(const QString& fileName);

}  // namespace mci
