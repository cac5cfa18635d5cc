// Defaults shared by the command layer's devices.
#include "platform/mci/device.h"

#include "platform/mci/mcierror.h"

namespace mci {

// Gives the reply word for each mode. The empty string after the switch is reached only for a
// value outside the enumerators.
QString modeName(Mode mode) {
    switch (mode) {
        case Mode::NotReady:
            return QStringLiteral("not ready");
        case Mode::Stopped:
            return QStringLiteral("stopped");
        case Mode::Playing:
            return QStringLiteral("playing");
        case Mode::Recording:
            return QStringLiteral("recording");
        case Mode::Seeking:
            return QStringLiteral("seeking");
        case Mode::Paused:
            return QStringLiteral("paused");
    }
    return QString();
}

// record, cut and save answer UnsupportedFunction unless a device overrides them. The interpreter
// hands that code back as the command's result, so a device that cannot record or edit needs no
// code for these.
int Device::record(std::optional<int64_t>, std::optional<int64_t>) {
    return UnsupportedFunction;
}

int Device::cut(std::optional<int64_t>, std::optional<int64_t>) {
    return UnsupportedFunction;
}

int Device::save(const QString&) {
    return UnsupportedFunction;
}

}  // namespace mci
