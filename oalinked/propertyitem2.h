#pragma once

#include <QString>

// One named value between the kit and Korvane's texts: a cell-data entry, a
// pcell parameter or a device property. The name is a number (1 library,
// 3 cell, 4 view) or a text; the value is absent, an int, a float or a text.
// Texts are held on the heap, one per item: a copy gets its own.
class propertyItem2 {
public:
    propertyItem2();
    explicit propertyItem2(int name);
    propertyItem2(int name, const QString& value);
    propertyItem2(int name, int value);
    propertyItem2(const QString& name, const QString& value);
    explicit propertyItem2(const QString& name);
    propertyItem2(const propertyItem2& other);
    propertyItem2& operator=(const propertyItem2& other);
    ~propertyItem2();

    void setValue(const QString& value);
    void setValue(int value);
    void setValue(float value);
    void setName(const QString& name);

    bool isNum() const { return nameKind == 1; }
    int getNum() const;
    QString getString() const;
    QString getValueString() const;
    int getValueInt() const;
    // The value's kind, for those who send it on by kind.
    bool hasIntValue() const { return valueKind == 1; }
    bool hasFloatValue() const { return valueKind == 3; }
    float getValueFloat() const { return valueKind == 3 ? value.f : 0.0f; }

private:
    void releaseName();
    void releaseValue();
    void copyFrom(const propertyItem2& other);

    union {
        int i;
        QString* s;
    } name;
    union {
        int i;
        QString* s;
        float f;
    } value;
    int nameKind = 0;  // 0 none, 1 number, 2 text
    int valueKind = 0; // 0 none, 1 int, 2 text, 3 float
};
