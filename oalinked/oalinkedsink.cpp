/*
 * Sends a design's properties on as typed cell data, and lets go of what an unfinished save still
 * holds in the kit.
 */
#include "oalinkedsink.h"

#include "oaconvert.h"

#include <utility>

void oaLinkedSink::sendCellData(oaDesign* design)
{
    for (const propertyItem2& item : oaConvert::toCellData(design, QStringList())) {
        if (item.isNum())
            addCellNumData(item.getNum(), item.getValueString());
        else if (item.hasIntValue())
            addCellDataInt(item.getString(), item.getValueInt());
        else if (item.hasFloatValue())
            addCellDataFloat(item.getString(), item.getValueFloat());
        else
            addCellData(item.getString(), item.getValueString());
    }
}

void oaSaveState::abandon()
{
    // Both pointers are cleared before anything is closed, so a close that throws cannot leave
    // this state naming a closed object.
    oaDesign* abandoned = std::exchange(design, nullptr);
    oaTech* held = std::exchange(tech, nullptr);
    block = nullptr;
    if (abandoned && abandoned->getMode() != 'r')
        abandoned->close();
    if (held)
        held->close();
}
