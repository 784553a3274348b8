// The one way an entry point leaves the plug-in: a plain C symbol with default visibility.
#pragma once

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
