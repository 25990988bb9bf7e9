/*
 * Default-constructs TempConfig and detects root by the effective user id.
 */
#include "TempConfig.h"

#include <unistd.h>

TempConfig::TempConfig() = default;

bool runningAsRoot()
{
    return ::geteuid() == 0;
}
