// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// What AddressSanitizer needs to know to run the speech tests, read as it
// starts: libspeechd reads the service's list of a thousand and more voices
// with strstr over everything read so far, which the sanitizer's checking
// strstr turns from seconds into minutes; and libspeechd leaks what it was
// given (the text of a failed connection, the list of output modules), which
// only a full unwind through it, built without frame pointers, lets the
// suppressions see.

#include "testing/sanitizers.h"

#ifdef LARKSPAN_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() {
    return "intercept_strstr=0:fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:spd_open2\n"
           "leak:libspeechd.so\n";
}
#endif

// ThreadSanitizer checks strstr the same way.
#ifdef LARKSPAN_THREAD_SANITIZER
extern "C" const char* __tsan_default_options() {
    return "intercept_strstr=0";
}
#endif
