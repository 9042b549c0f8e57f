// The application's registration record.
#include "base/settings.h"

ShellSettings shellSettings;
