// Small rules for caption texts shared by the editor's windows.
#pragma once

#include <QString>

namespace captions {

// A menu or button caption used as a window title: "&&" stands for "&", a single "&" only marks the
// access key and is dropped, and so is a whole "(&X)" key marker of the Chinese form.
QString withoutMnemonic(const QString& caption);

}  // namespace captions
