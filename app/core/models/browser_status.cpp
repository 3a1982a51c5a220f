// Meta-object of the BrowserStatus enumeration (moc).
#include "browser_status.h"
