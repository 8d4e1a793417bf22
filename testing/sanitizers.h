// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

// Which sanitizer the code is built with, as GCC and clang each say it:
// LARKSPAN_ADDRESS_SANITIZER and LARKSPAN_THREAD_SANITIZER.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARKSPAN_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define LARKSPAN_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(LARKSPAN_ADDRESS_SANITIZER)
#define LARKSPAN_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(LARKSPAN_THREAD_SANITIZER)
#define LARKSPAN_THREAD_SANITIZER 1
#endif
