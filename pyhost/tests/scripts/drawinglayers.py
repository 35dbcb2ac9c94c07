# Work on the drawing of the current layout: draw a box on the metal layer,
# select it and read its points, move its layer through a translator, copy an
# area, and look at the layout's 3-D view.
import Tessark as T

layout = T.project.currentLayout()
drawing = layout.drawing
print('drawing field:', bool(drawing))

metal = 5
drawing.activeLayer = metal
T.layers.hideUnusedLayers(drawing)
layer = T.layers.num(metal)
layer.setColor(200, 40, 40)
layer.visible = True
print('layer', metal, 'is', layer.name, 'visible', layer.visible)

drawing.point(0, 0)
drawing.point(T.point(1000, 500))
drawing.box()
drawing.deselectAll()
drawing.selectActiveLayer()
points = drawing.getPoints()
print('selection has', points.size(), 'points, first', points.point(0))
del points

translator = T.layerTranslator()
translator.mapLayer(metal, 7)
drawing.mapLayer(translator)
print('layer', metal, 'now maps to', translator.map(metal))
del translator

area = T.rect()
area.set(0, 500, 1000, 0)
drawing.copyArea(area, 2, 3)
drawing.copyTouching(metal, 7, 8)
print('1 um is', drawing.umToDBU(1), 'database units; modified:', drawing.modified())

view = T.project.getLayout3d(layout).drawing
view.zScale = 2
view.scaleFull()
print('3-D view empty:', view.isEmpty())
