/*
 * Defines the virtual destructor out of line; it does nothing more.
 */
#include "Polykern/G3ShellExDataProvider.h"

G3ShellExDataProvider::~G3ShellExDataProvider() = default;
