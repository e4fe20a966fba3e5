// A window of the shell.
#pragma once
