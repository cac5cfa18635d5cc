// What every open device of the command layer answers to. The interpreter parses, finds the device by its
// alias, keeps notifications, and calls these; devices only know their own sound.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/mci/mciparse.h"

namespace mci {

enum class Mode { NotReady, Stopped, Playing, Recording, Seeking, Paused };

// The reply word of a mode.
QString modeName(Mode mode);

class Device : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Device() override = default;

    virtual Mode mode() const = 0;
    // Each returns an mci::Error code. Positions are in the device's time format.
    virtual int play(std::optional<int64_t> from, std::optional<int64_t> to) = 0;
    virtual int record(std::optional<int64_t> from, std::optional<int64_t> to);
    virtual int stop() = 0;
    virtual int pause() = 0;
    virtual int resume() = 0;
    virtual int seek(SeekTarget target, int64_t position) = 0;
    virtual int set(const Command& cmd) = 0;
    virtual int status(const QString& item, QString* reply) const = 0;
    virtual int cut(std::optional<int64_t> from, std::optional<int64_t> to);
    // An empty path saves to the file the device was opened from.
    virtual int save(const QString& path);
    // The file and the system's reason when the last open or save of a file failed; empty otherwise.
    const QString& fileFailure() const { return m_fileFailure; }

signals:
    // A play or record ran to its end by itself (not stopped by a command).
    void ended();

protected:
    QString m_fileFailure;
};

}  // namespace mci
