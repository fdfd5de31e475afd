#pragma once

#include <QString>

#include <utility>

#include "app/modelcatalogue.h"

// The device list's state that the other pages read: the camera it has
// selected, the model that camera is, and whether it is open. The open flag
// and the process-wide g_bOpenCamera (ui/openedcamera.h), which the
// audio-module upgrade reads on its own thread, always change together.
class CameraSelection
{
public:
    // Selects the camera (not yet open); its model comes from the catalogue
    // by its friendly name.
    void select(const QString& id, const QString& name);
    // Forgets the selected camera: it was unplugged.
    void forget();

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    int model() const { return m_model; }
    // The enumeration index the camera was bound at; -1 before.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    // Open on both channels (the DirectShow one and the extension unit).
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // This camera is the selected one and open: selecting it again changes nothing.
    bool isOpen(const QString& id, const QString& name) const;
    // While one lives, the camera counts as closed to the window's handlers:
    // the pages show values read from it and send nothing back. The
    // process-wide flag stays as it is.
    class Quiet
    {
    public:
        explicit Quiet(CameraSelection& camera)
            : m_camera(camera)
            , m_open(std::exchange(camera.m_open, false))
        {
        }
        ~Quiet() { m_camera.m_open = m_open; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        CameraSelection& m_camera;
        bool m_open;
    };
    // None is listed, or the selected one went away.
    bool isAbsent() const { return m_absent; }
    void setAbsent(bool absent) { m_absent = absent; }

    // The interface path of a device that left names the selected camera
    // (arrival and removal messages spell it in upper case).
    bool leftWith(const QString& path) const;

private:
    QString m_id;
    QString m_name;
    int m_index = -1;
    int m_model = ModelCatalogue::kNoModel;
    bool m_open = false;
    bool m_absent = false;
};
