# A user's script on the current layout window: ask for a layer and a label,
# combine shapes with the boolean tool, place the label as a QR code, build a
# 3-D view, run a few helpers, and report to the console and a text window.
import Tessark as T

lay = T.project.currentLayout()
if lay is None:
    raise SystemExit("no layout window")
print("layout:", lay.filename, "in", lay.getVersion())
field = lay.drawing
print("drawing field:", type(field).__name__, bool(field))

layer = lay.getLayer("Layer for the result", 3)
label = lay.getText("Label", "Text of the label", value="CHIP")
ratio = lay.getDouble("Label", "Bar ratio", 2, digits=2)
print("answers:", layer, label, ratio)

tool = lay.booleanTool
tool.clear()
frame = T.rect()
frame.set(0, 1000, 1000, 0)
tool.addA(frame)
tool.addLayerB(2)
tool.performAMinusB()
outline = tool.getResultingPolygon()
print("outline points:", outline.size())
del outline
tool.boolOnLayer(1, 2, layer, "A-B", border=10)

barcode = lay.barcodeTool
barcode.setQrCode()
barcode.data = label
barcode.ratio = ratio
barcode.placeBarcode(T.point(0, 0), T.point(500, 500))

background = lay.backgroundTool
image = background.addBackground("wafer.png")
background.backgroundOffset(image, 10, 20)
background.backgroundTransparency(image, 50)

view = lay.view3dTool
view.extrude(1, 0, 100)
view.deposit(2, False, 20, egdeCover=0.5)
window3d = T.project.getLayout3d(lay)
window3d.macroToolbarName = "3-D"
print("3-D drawing:", type(window3d.drawing).__name__)

options = T.stringList()
options.append("-l")
print("ls:", T.process.execute("ls", options), "linux:", T.process.isLinux())
print("tcl:", T.process.executeTcl("expr 1+1"))
print("pip:", T.pythonEnv.pipInstall("numpy"), T.pythonEnv.runModule("pip", ["list"]))
print("macro:", T.macro.filename(), "autostart:", T.macro.isAutostart())
print("tidy:", lay.executeMacro("tidy.py"))

if T.console.openConsole("report", "Report", options):
    T.console.send("report", "layer %d done" % layer)
editor = lay.showTextEditor()
editor.newDoc()
text = editor.drawing
text.setText("layer %d combined\n" % layer)
text.title = "Report"
print("report modified:", text.modified(), repr(text.text()))
