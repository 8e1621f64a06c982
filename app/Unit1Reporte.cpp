// The main window's second half: the database and the report file.
#include "app/Unit1.h"

#include <QTimer>

// Opening the database with the request's alias and starting Timer1 come here;
// until then the activation ends once the request is shown.
void TPrincipal::FaseDos(const QString& /*ValorAlias*/)
{
}

// Runs once: the timer is stopped first. Making and saving the report come here;
// once the file is saved, reporteEscrito is set and the window closes.
void TPrincipal::Timer1Timer(QObject* /*Sender*/)
{
    Timer1->stop();
}
