/*
 * Creates the controls under the host, then binds them into the sheet, so sheet operations work
 * without a window.
 */
#include "support/DetachedSheet.h"

#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"

DetachedSheet::DetachedSheet()
{
    host.resize(986, 593);
    controls = CreateSheetControls(&host, CreateSheetResources(&host));
    BindCellControls(sheet, controls);
    status = new StatusPanels(&host);
    progress = new ProgressIndicator(&host);
}
