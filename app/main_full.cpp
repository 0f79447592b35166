// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

// Starts the application as its full edition, passing the command line through.
int main(int argc, char** argv)
{
    return runLexmorix(argc, argv, Edition::Full);
}
