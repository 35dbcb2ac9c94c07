# Settings and a simulation, as a user's script would use them: check the
# display and layer settings, change a few, then simulate a netlist and read
# its plot data.
import Tessark
from Tessark import setup, ngspice

print("Korvane", setup.version(), "white background:", setup.whiteBackground())
setup.setGridColor(40, 40, 40)
setup.showGrid = True
print("grid shown:", setup.showGrid, "font size:", setup.fontSize)

# Units and layer handling for the exports this flow writes.
setup.dxfUnits = 1000
setup.gdsMaxPoints = 8190
setup.autoLoadLayerFiles = False
setup.macroPath = setup.macroPath + ["/opt/macros"]

paths = setup.callbackPath
if paths is not None:
    paths.append("/opt/callbacks")
    setup.callbackPath = paths
    print("callback paths:", paths.size())

setup.dataStore("lastRun", "rc-filter")
print("stored:", setup.dataGet("lastRun"))

sim = ngspice()
if sim.available():
    sim.loadCircuit("* rc\nv1 1 0 1\nr1 1 2 1k\nc1 2 0 1u\n.tran 1u 1m\n.end\n")
    sim.run()
    print("plots:", sim.plots())
    data = sim.results()
    if data:
        data.readSource()
        for index in range(2):
            print(data.itemTitle(index), data.itemUnit(index))
        values = data.itemData(0)
        print("points:", values.size())
        data.writeData("/tmp/rc.raw", "raw", Tessark.intList())
print(sim.log())
