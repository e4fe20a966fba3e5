#include "tools/frmPrint.h"

frmPrint::frmPrint() = default;

void frmPrint::Form_Load()
{
}
