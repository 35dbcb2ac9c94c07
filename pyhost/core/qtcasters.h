#pragma once

// Conversions between Python text and Qt's QString / QStringList, UTF-8 both
// ways. Every binding translation unit includes this header (through
// binding.h) so that pybind11 uses the same casters everywhere.

#include <pybind11/pybind11.h>

#include <QString>
#include <QStringList>

namespace pybind11::detail {

template <>
struct type_caster<QString> {
    PYBIND11_TYPE_CASTER(QString, const_name("str"));

    // A str (its UTF-8 form) or bytes (read as UTF-8); nothing else, None
    // included. The same rule applies with and without implicit conversion.
    bool load(handle src, bool /*convert*/)
    {
        if (!src)
            return false;
        if (PyUnicode_Check(src.ptr())) {
            Py_ssize_t size = 0;
            const char* data = PyUnicode_AsUTF8AndSize(src.ptr(), &size);
            if (!data) { // a lone surrogate has no UTF-8 form
                PyErr_Clear();
                return false;
            }
            value = QString::fromUtf8(data, size);
            return true;
        }
        if (PyBytes_Check(src.ptr())) {
            char* data = nullptr;
            Py_ssize_t size = 0;
            if (PyBytes_AsStringAndSize(src.ptr(), &data, &size) != 0) {
                PyErr_Clear();
                return false;
            }
            value = QString::fromUtf8(data, size);
            return true;
        }
        return false;
    }

    static handle cast(const QString& text, return_value_policy, handle)
    {
        const QByteArray utf8 = text.toUtf8();
        PyObject* result = PyUnicode_FromStringAndSize(utf8.constData(), utf8.size());
        if (!result)
            throw error_already_set();
        return result;
    }
};

template <>
struct type_caster<QStringList> {
    PYBIND11_TYPE_CASTER(QStringList, const_name("list[str]"));

    // Any sequence except str and bytes whose items all load as QString.
    bool load(handle src, bool convert)
    {
        if (!src || PyUnicode_Check(src.ptr()) || PyBytes_Check(src.ptr()) || !PySequence_Check(src.ptr()))
            return false;
        value.clear();
        const Py_ssize_t size = PySequence_Size(src.ptr());
        if (size < 0) {
            PyErr_Clear();
            return false;
        }
        value.reserve(size);
        for (Py_ssize_t i = 0; i < size; ++i) {
            const object item = reinterpret_steal<object>(PySequence_GetItem(src.ptr(), i));
            if (!item) {
                PyErr_Clear();
                return false;
            }
            type_caster<QString> text;
            if (!text.load(item, convert))
                return false;
            value.append(std::move(static_cast<QString&>(text)));
        }
        return true;
    }

    static handle cast(const QStringList& list, return_value_policy policy, handle parent)
    {
        PyObject* result = PyList_New(list.size());
        if (!result)
            pybind11_fail("Could not allocate list object!");
        const object owner = reinterpret_steal<object>(result);
        for (qsizetype i = 0; i < list.size(); ++i)
            PyList_SET_ITEM(result, i, type_caster<QString>::cast(list[i], policy, parent).ptr());
        return owner.inc_ref();
    }
};

} // namespace pybind11::detail
