// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
