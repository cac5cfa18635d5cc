// Writes a 24-bit bitmap as a JPEG file through libjpeg-turbo.
#pragma once

#include <QString>
#include <functional>

class cDIBSection;

// Reports a failure with the index of its error message and a detail to append (may be empty).
using JpegErrorReport = std::function<void(int messageIndex, const QString& detail)>;

// True when the file was written; otherwise the failure has been reported.
bool SaveJPG(const cDIBSection& dib, const QString& fileName, int quality, const JpegErrorReport& report);
