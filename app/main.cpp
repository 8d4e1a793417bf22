// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/run_larkspan.h"

int main(int argc, char* argv[]) {
    return larkspan::RunLarkspan(argc, argv);
}
