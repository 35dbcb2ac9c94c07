# Cells and elements of the current layout: list the first cells, add a box,
# a polygon and a path to the current cell, read back each new element's
# layer and points, then move and rotate the selection; finally look at the
# first cell of the 3-D view and its elements.
import Tessark as T

layout = T.project.currentLayout()
drawing = layout.drawing

node = drawing.firstCell
for _ in range(3):
    if not node:
        break
    print('cell', node.thisCell.cellName)
    node = node.nextCell

cell = drawing.currentCell
metal = 5
outline = T.pointArray()
for x, y in ((0, 0), (2000, 0), (2000, 1000), (0, 1000)):
    outline.append(T.point(x, y))
route = T.pointArray()
route.append(T.point(0, 500))
route.append(T.point(3000, 500))

shapes = [cell.addBox(0, 0, 1000, 1000, metal), cell.addPolygon(outline, metal), cell.addPath(route, metal, 200)]
for shape in shapes:
    shape.layerNum = metal
    points = shape.getPoints()
    print('layer', shape.layerNum, 'box' if shape.isBox() else 'path' if shape.isPath() else 'polygon',
          'points', points.size(), 'from', shape.minimum(), 'to', shape.maximum())

elements = cell.firstElement
for _ in range(2):
    if not elements:
        break
    element = elements.thisElement
    print('element on layer', element.layerNum, 'named', repr(element.getName()))
    elements = elements.nextElement

cell.deselectAll()
cell.selectLayer(metal)
print('selected', cell.countSelectShapes(), 'shapes with', cell.countSelectPoints(), 'points')
cell.moveSelect(T.point(100, 0))
cell.rotateSelect(90, cell.minimumSelect())
cell.copySelect()
print('area of layer', metal, 'is', cell.areaLayer(metal))

beam = shapes[0]
beam.setRaithDosis(1.25)
print('Raith data:', beam.decodeRaithPxxDataList())

view = T.project.getLayout3d(layout).drawing
cell3d = view.firstCell.thisCell
print('3-D cell', cell3d.cellName)
cell3d.selectAll()
part = cell3d.firstElement.thisElement
print('3-D element', part.getName(), 'on layer', part.getLayer(), 'mesh:', part.isMesh())
part.addSide(outline, 0, 500)
cell3d.moveSelect(0, 0, 250)
