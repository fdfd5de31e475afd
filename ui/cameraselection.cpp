/*
 * Keeps the selected camera's id, name and model, and mirrors its open flag into the process-wide
 * flag.
 */
#include "ui/cameraselection.h"

#include <QDebug>

#include "ui/openedcamera.h"

std::atomic_bool g_bOpenCamera{false};

void CameraSelection::select(const QString& id, const QString& name)
{
    m_id = id;
    m_name = name;
    m_model = ModelCatalogue::modelIndexForName(name);
    qInfo() << "current open camera model:" << m_model;
}

void CameraSelection::forget()
{
    m_name.clear();
    m_id.clear();
}

void CameraSelection::setOpen(bool open)
{
    m_open = open;
    // Written together so the other thread sees the same open state as this object.
    g_bOpenCamera = open;
}

bool CameraSelection::isOpen(const QString& id, const QString& name) const
{
    return m_open && id == m_id && name == m_name;
}

bool CameraSelection::leftWith(const QString& path) const
{
    // Case-insensitive because removal paths are in upper case while the id may not be.
    return path.contains(m_id, Qt::CaseInsensitive);
}
