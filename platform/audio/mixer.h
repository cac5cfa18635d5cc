// The speakers volume fader: the sound server's default output device, its volume as 0..65535 (65535 is
// 100 %). A machine whose sound server does not answer has no mixer; nothing here waits longer than the
// time given to open().
#pragma once

#include <QString>
#include <memory>
#include <optional>

class Mixer {
public:
    static constexpr quint32 kMaxVolume = 65535;
    static constexpr int kDefaultTimeoutMs = 2000;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Connects to the sound server (empty: the one this user's session names); false when none answers
    // within timeoutMs, with errorString() saying why. Never starts a server.
    bool open(const QString& server = QString(), int timeoutMs = kDefaultTimeoutMs);
    bool isOpen() const;
    void close();

    // Sets every channel of the default output to the value (above kMaxVolume counts as kMaxVolume),
    // keeping their balance. False when there is no mixer or the server refuses.
    bool setVolume(quint32 value);
    // The loudest channel of the default output; a volume above 100 % reads as kMaxVolume.
    std::optional<quint32> volume();

    QString errorString() const { return m_error; }

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    QString m_error;
};
