// The services a window program hands to its windows: where its files are, its registry and its dialogs.
#pragma once

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"

struct Services {
    paths::AppPaths paths;
    reg::Registry& registry;
    dlg::Dialogs& dialogs;
};
