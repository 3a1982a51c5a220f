/*
 * Defines the pointer through which title bar attributes are set.
 */
#include "window_attribute.h"

#include <dwmapi.h>

WindowAttributeSetter setWindowAttribute = &DwmSetWindowAttribute;
