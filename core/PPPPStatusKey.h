#pragma once

// The string-table key of a camera session's status (PPPP_STATUS); any other value, such as one
// not reported yet, is "PPPPStatusUnknown".
const char* PPPPStatusKey(int status);
