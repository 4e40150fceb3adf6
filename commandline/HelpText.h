#pragma once

#include <QString>

// The program's own texts for --help, --version and a usage error.
QString UsageText();
QString HelpText();
QString VersionText();
