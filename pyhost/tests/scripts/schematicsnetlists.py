# A schematic, its rule checks and its netlist, as a user's script would go
# through them: place an inverter turned by 90 degrees, wire two of its pins,
# list the sheet's first elements, check widths and spacings with the rules'
# defaults, then extract the layout's netlist and read its devices.
from Tessark import project, components, strans, pointArray, point

schematic = project.currentSchematic()
sheet = schematic.drawing.currentSheet
print("sheet:", sheet.sheetName)

inverter = components.findComponent("inv")
turn = strans()
turn.rotate(90)
placed = sheet.addPlacement(inverter, point(1000, 2000), turn)
placed.setParameter("w", "2u")
print("placed:", placed.getParameter("w"))

wire = pointArray()
wire.append(placed.getPortPos("in"))
wire.append(placed.getPortPos("out"))
sheet.addWire(wire)
sheet.addWireLabel(placed.getPortPos("out"))

node = sheet.firstElement
for _ in range(2):
    element = node.thisElement
    where = element.getPoint()
    print("element: wire" if element.isWire() else "element: other", where.x(), where.y())
    node = node.nextElement

layout = project.currentLayout()
checker = layout.drcTool
checker.minimumSize(100, 3)
checker.minimumDistance(100, 3, 3)
checker.widthDependentDistance(distance=200, width=1000, layer=5)
print("violations:", checker.errorCount, checker.getReport())

tool = layout.netlistTool
tool.extractNetList()
netlist = tool.getExtractedNetList("top")
print("cell:", netlist.cellname, "devices:", netlist.devicesCount())
for index in range(2):
    device = netlist.getDevice(index)
    pins = device.getConnectionNames()
    print(device.devicename, pins.size(), "connections, first on node", device.getNode(pins.at(0)))
