// Two application folders standing for two machines, synced through a bare repository on disk
// (file://), through the real windows: both end with the same files, merged script by script.
#include "Maquina.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

using ayudas::ui;

namespace {
const QVector<Script> kMenus{Rec("a", "1"), Rec("b", "2")};
const QVector<Script> kOtra{Rec("o", "1")};

// The folder's category files and their bytes.
QMap<QString, QByteArray> Archivos(const Maquina &m) {
    QMap<QString, QByteArray> r;
    for (const QString &a : m.archivos())
        r.insert(a, ayudas::LeerBytes(m.categorias() + '/' + a));
    return r;
}

// Opens the category, changes a script's code and saves.
void Editar(Maquina &m, const QString &categoria, const QString &script, const QString &codigo) {
    m.abrir(categoria);
    m.editar(script, codigo);
    m.guardar();
}

void EliminarScript(Maquina &m, const QString &categoria, const QString &script) {
    m.abrir(categoria);
    m.eliminarScript(script);
    m.guardar();
}

// The folder's categories as the first version of a repository of its own, made with plain git on
// another day: a machine that began with the same library as the other, apart from it.
void HistoriaPropia(const QString &carpeta) {
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    QVERIFY2(!git.isEmpty(), "git is needed to make the other machine's repository");
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const char *quien : {"AUTHOR", "COMMITTER"}) {
        entorno.insert(QStringLiteral("GIT_%1_NAME").arg(quien), QStringLiteral("Otro equipo"));
        entorno.insert(QStringLiteral("GIT_%1_EMAIL").arg(quien), QStringLiteral("otro@equipo"));
        entorno.insert(QStringLiteral("GIT_%1_DATE").arg(quien), QStringLiteral("2020-01-01T10:00:00"));
    }
    for (const QStringList &orden : {QStringList{"init", "-q", "-b", "main"}, QStringList{"add", "-A"},
                                     QStringList{"commit", "-q", "-m", "Biblioteca de inicio"}}) {
        QProcess p;
        p.setProcessEnvironment(entorno);
        p.setWorkingDirectory(carpeta);
        p.start(git, orden);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
}

enum Caso {
    Distintos,
    MismoScript,
    EliminadoYCambiado,
    AgregadaYEliminada,
    CategoriaEliminadaYCambiada,
    Renombrada,
    MismoTexto,
    MismoAgregado
};

// Both machines' edits for a case: A's first, then B's.
void Editar(Caso caso, Maquina &a, Maquina &b) {
    switch (caso) {
    case Distintos:
        Editar(a, "Menus", "a", "1A");
        Editar(b, "Menus", "b", "2B");
        break;
    case MismoScript:
        Editar(a, "Menus", "a", "1A");
        Editar(b, "Menus", "a", "1B");
        break;
    case EliminadoYCambiado:
        EliminarScript(a, "Menus", "a");
        Editar(b, "Menus", "a", "1B");
        break;
    case AgregadaYEliminada:
        a.agregarCategoria("Nueva");
        a.esperar();
        b.eliminarCategoria("Otra");
        break;
    case CategoriaEliminadaYCambiada:
        Editar(a, "Otra", "o", "1A");
        b.eliminarCategoria("Otra");
        break;
    case Renombrada:
        a.renombrarCategoria("Menus", "Comidas");
        a.esperar();
        Editar(b, "Menus", "b", "2B");
        break;
    case MismoTexto:
        Editar(a, "Menus", "a", "igual");
        Editar(b, "Menus", "a", "igual");
        break;
    case MismoAgregado:
        for (Maquina *m : {&a, &b}) {
            m->abrir("Otra");
            m->w->AgregarPendientes({Rec("n", "nuevo")}, false);
            m->guardar();
        }
        break;
    }
}

// A's library sent to an empty remote and received by B, whose folder starts empty.
struct DosEquipos {
    Remoto remoto;
    Maquina a{{{"Menus", kMenus}, {"Otra", kOtra}}, remoto.url};
    Maquina b{{}, remoto.url};
    DosEquipos() {
        QVERIFY(a.sincronizar().ok);
        QVERIFY(b.sincronizar().ok);
    }
};
} // namespace

class PruebaSincronizacion : public QObject {
    Q_OBJECT
private slots:
    void init() { QCOMPARE(QApplication::activeModalWidget(), nullptr); }

    void laPrimeraSincronizacionLlevaTodo() {
        DosEquipos e;
        QCOMPARE(Archivos(e.b), Archivos(e.a));
        QCOMPARE(e.b.bytes("Menus"), Bytes(kMenus));
        QVERIFY(ayudas::Buscar(ui(e.b.w)->lstCat, "Menus")); // the window lists what came
    }

    void ambosEquiposQuedanConLoCombinado_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("categorias");
        QTest::addColumn<QList<QByteArray>>("bytes");
        QTest::newRow("scripts distintos") << int(Distintos) << QStringList{"Menus.rtn", "Otra.rtn"}
                                           << QList<QByteArray>{Bytes({Rec("a", "1A"), Rec("b", "2B")}), Bytes(kOtra)};
        QTest::newRow("el mismo script en los dos")
            << int(MismoScript) << QStringList{"Menus.rtn", "Otra.rtn"}
            << QList<QByteArray>{Bytes({Rec("a", "1B"), Rec("a (otra copia)", "1A"), Rec("b", "2")}), Bytes(kOtra)};
        QTest::newRow("eliminado en uno y cambiado en el otro")
            << int(EliminadoYCambiado) << QStringList{"Menus.rtn", "Otra.rtn"}
            << QList<QByteArray>{Bytes({Rec("a", "1B"), Rec("b", "2")}), Bytes(kOtra)};
        QTest::newRow("categoría agregada en uno y otra eliminada en el otro")
            << int(AgregadaYEliminada) << QStringList{"Menus.rtn", "Nueva.rtn"}
            << QList<QByteArray>{Bytes(kMenus), QByteArray()};
        QTest::newRow("categoría cambiada en uno y eliminada en el otro")
            << int(CategoriaEliminadaYCambiada) << QStringList{"Menus.rtn", "Otra.rtn"}
            << QList<QByteArray>{Bytes(kMenus), Bytes({Rec("o", "1A")})};
        QTest::newRow("renombrada en uno y cambiada en el otro")
            << int(Renombrada) << QStringList{"Comidas.rtn", "Otra.rtn"}
            << QList<QByteArray>{Bytes({Rec("a", "1"), Rec("b", "2B")}), Bytes(kOtra)};
        QTest::newRow("el mismo texto en los dos queda una vez")
            << int(MismoTexto) << QStringList{"Menus.rtn", "Otra.rtn"}
            << QList<QByteArray>{Bytes({Rec("a", "igual"), Rec("b", "2")}), Bytes(kOtra)};
        QTest::newRow("el mismo script agregado en los dos queda una vez")
            << int(MismoAgregado) << QStringList{"Menus.rtn", "Otra.rtn"}
            << QList<QByteArray>{Bytes(kMenus), Bytes({Rec("n", "nuevo"), Rec("o", "1")})};
    }
    void ambosEquiposQuedanConLoCombinado() {
        QFETCH(int, caso);
        QFETCH(QStringList, categorias);
        QFETCH(QList<QByteArray>, bytes);
        DosEquipos e;
        Editar(Caso(caso), e.a, e.b);
        QVERIFY(e.a.sincronizar().ok);
        QVERIFY(e.b.sincronizar().ok);
        QVERIFY(e.a.sincronizar().ok);
        QMap<QString, QByteArray> esperado;
        for (int i = 0; i < categorias.size(); ++i)
            esperado.insert(categorias[i], bytes[i]);
        QCOMPARE(Archivos(e.a), esperado);
        QCOMPARE(Archivos(e.b), esperado);
        QStringList listadas; // the window lists what the folder now holds
        for (const QString &t : ayudas::Textos(ui(e.b.w)->lstCat))
            listadas << t + ".rtn";
        QCOMPARE(listadas, e.b.archivos());
    }

    // The summary of the machine that merged says what it received and what it kept twice.
    void resumenDeUnScriptCambiadoEnLosDos() {
        DosEquipos e;
        Editar(MismoScript, e.a, e.b);
        QVERIFY(e.a.sincronizar().ok);
        ayudas::Mensaje resumen;
        e.b.sincronizar(&resumen);
        QCOMPARE(resumen.icono, QMessageBox::Information);
        QCOMPARE(resumen.texto,
                 QStringLiteral("Sincronización terminada con %1.\n\n"
                                "Recibido:\n• Menus: 1 script agregado\n\n"
                                "Enviado:\n• Menus: 1 script agregado, 1 modificado\n\n"
                                "Atención:\n• Menus: el script «a» se cambió en los dos equipos; se conservan las "
                                "dos versiones (la del otro equipo como «a (otra copia)»).")
                     .arg(e.remoto.url));
    }

    // The machine that gets a merge made on the other one is told what it kept twice, by name.
    void elEquipoQueRecibeLaMezclaSabeDeLasCopias() {
        DosEquipos e;
        Editar(MismoScript, e.a, e.b);
        QVERIFY(e.a.sincronizar().ok);
        const git::Informe mezcla = e.b.sincronizar();
        const QVector<mezcla::Copia> copias{{"Menus.rtn", "a", "a (otra copia)"}};
        QCOMPARE(mezcla.copias, copias);
        ayudas::Mensaje resumen;
        const git::Informe recibe = e.a.sincronizar(&resumen);
        QVERIFY(recibe.ok);
        QCOMPARE(recibe.copiasRecibidas, copias);
        QCOMPARE(resumen.texto,
                 QStringLiteral("Sincronización terminada con %1.\n\n"
                                "Recibido:\n• Menus: 1 script agregado, 1 modificado\n\n"
                                "Atención:\n• Menus: el script «a» se cambió en los dos equipos; el otro equipo "
                                "conservó las dos versiones, como «a» y «a (otra copia)».")
                     .arg(e.remoto.url));
        // Told once: the next sync has nothing new to tell.
        QVERIFY(e.a.sincronizar().copiasRecibidas.isEmpty());
        // The version's message, as the history shows it, is for people.
        QCOMPARE(e.a.mensajes().first(), QStringLiteral("Sincronización con %1: Menus: 1 script agregado").arg(e.remoto.url));
    }

    // Two machines that began with the same library, each with its own history: at their first
    // sync, what one of them changed is taken as changed there only.
    void sinHistoriaComunLoCambiadoEnUnEquipoNoEsConflicto_data() {
        QTest::addColumn<int>("quien"); // 0: the machine that syncs first, 1: the other
        QTest::addColumn<int>("cambio"); // 0: edits a script, 1: deletes one, 2: deletes a category
        QTest::addColumn<QStringList>("categorias");
        QTest::addColumn<QList<QByteArray>>("bytes");
        const QList<QByteArray> editado{Bytes({Rec("a", "1X"), Rec("b", "2")}), Bytes(kOtra)};
        QTest::newRow("script cambiado en el que sincroniza después")
            << 1 << 0 << QStringList{"Menus.rtn", "Otra.rtn"} << editado;
        QTest::newRow("script cambiado en el que sincronizó antes")
            << 0 << 0 << QStringList{"Menus.rtn", "Otra.rtn"} << editado;
        QTest::newRow("script eliminado") << 1 << 1 << QStringList{"Menus.rtn", "Otra.rtn"}
                                          << QList<QByteArray>{Bytes({Rec("a", "1")}), Bytes(kOtra)};
        QTest::newRow("categoría eliminada") << 1 << 2 << QStringList{"Menus.rtn"} << QList<QByteArray>{Bytes(kMenus)};
    }
    void sinHistoriaComunLoCambiadoEnUnEquipoNoEsConflicto() {
        QFETCH(int, quien);
        QFETCH(int, cambio);
        QFETCH(QStringList, categorias);
        QFETCH(QList<QByteArray>, bytes);
        Remoto remoto;
        const QList<std::pair<QString, QVector<Script>>> inicio{{"Menus", kMenus}, {"Otra", kOtra}};
        Maquina a(inicio, remoto.url);
        Maquina b(inicio, remoto.url, 1, [](Estado &e) { HistoriaPropia(e.carpetaCategorias()); });
        Maquina &m = quien == 0 ? a : b;
        switch (cambio) {
        case 0:
            Editar(m, "Menus", "a", "1X");
            break;
        case 1:
            EliminarScript(m, "Menus", "b");
            break;
        case 2:
            m.eliminarCategoria("Otra");
            break;
        }
        QVERIFY(a.sincronizar().ok);
        const git::Informe primera = b.sincronizar();
        QVERIFY(primera.ok);
        QVERIFY2(primera.avisos.isEmpty(), qPrintable(primera.avisos.join(QLatin1Char('\n'))));
        QVERIFY(primera.copias.isEmpty());
        QVERIFY(a.sincronizar().ok);
        QMap<QString, QByteArray> esperado;
        for (int i = 0; i < categorias.size(); ++i)
            esperado.insert(categorias[i], bytes[i]);
        QCOMPARE(Archivos(b), esperado);
        QCOMPARE(Archivos(a), esperado);
    }

    // One machine takes the other's version of a script kept twice as its own, the other changes
    // it again: that version, already kept under the copy's name, is not kept a second time.
    void unaCopiaConElTextoDeOtraNoSeRepite() {
        DosEquipos e;
        Editar(MismoScript, e.a, e.b);
        QVERIFY(e.a.sincronizar().ok);
        QVERIFY(e.b.sincronizar().ok); // b keeps a=1B and a (otra copia)=1A
        QVERIFY(e.a.sincronizar().ok);
        Editar(e.a, "Menus", "a", "1A");
        Editar(e.b, "Menus", "a", "1C");
        QVERIFY(e.a.sincronizar().ok);
        const git::Informe informe = e.b.sincronizar();
        QVERIFY(informe.ok);
        QVERIFY(informe.copias.isEmpty());
        QVERIFY(e.a.sincronizar().ok);
        const QByteArray esperado = Bytes({Rec("a", "1C"), Rec("a (otra copia)", "1A"), Rec("b", "2")});
        QCOMPARE(e.b.bytes("Menus"), esperado);
        QCOMPARE(e.a.bytes("Menus"), esperado);
    }

    // A category renamed on one machine and changed on both arrives on the other as a rename: so the
    // summary says, so the merged version's message says, and its history goes on under the new name.
    void renombradaYCambiadaLlegaComoRenombre() {
        DosEquipos e;
        e.a.renombrarCategoria("Menus", "Comidas");
        e.a.esperar();
        Editar(e.a, "Comidas", "a", "1A");
        Editar(e.b, "Menus", "b", "2B");
        QVERIFY(e.a.sincronizar().ok);
        const git::Informe informe = e.b.sincronizar();
        QVERIFY(informe.ok);
        QCOMPARE(informe.recibido, QStringList{"Menus: renombrada a Comidas, 1 script modificado"});
        QCOMPARE(informe.avisos, QStringList{"Comidas: el otro equipo renombró Menus como Comidas; los cambios de este "
                                             "equipo en Menus quedan en Comidas."});
        QCOMPARE(e.b.mensajes().first(),
                 QStringLiteral("Sincronización con %1: Menus: renombrada a Comidas, 1 script modificado").arg(e.remoto.url));
        git::Repositorio r;
        QVERIFY(r.Abrir(e.b.categorias(), false));
        QVERIFY(r.Eliminadas().isEmpty());
        const QVector<git::Version> versiones = r.Versiones("Comidas.rtn");
        QVERIFY(!versiones.isEmpty());
        QCOMPARE(versiones.last().archivo, QStringLiteral("Menus.rtn"));
    }

    // The open category shows what the sync wrote into its file.
    void laCategoriaAbiertaMuestraLoRecibido() {
        DosEquipos e;
        Editar(e.a, "Menus", "b", "2A");
        QVERIFY(e.a.sincronizar().ok);
        e.b.abrir("Menus");
        QVERIFY(e.b.sincronizar().ok);
        QCOMPARE(e.b.w->categoriaAbierta(), QStringLiteral("Menus"));
        QCOMPARE(vista::Campo(ayudas::Buscar(ui(e.b.w)->lstScripts, "b"), vista::ColCodigo),
                 QStringLiteral("2A"));
    }

    // The sync's steps are told in the status bar while it runs, and the bar is left at rest.
    void avanceEnLaBarraDeEstado() {
        DosEquipos e;
        Editar(e.a, "Menus", "b", "2A");
        QSignalSpy avisos(ui(e.a.w)->barEstado, &QStatusBar::messageChanged);
        QVERIFY(e.a.sincronizar().ok);
        QStringList pasos;
        for (const QList<QVariant> &a : avisos)
            pasos << a.first().toString().section(QLatin1Char(' '), 0, 1);
        pasos.removeDuplicates();
        QCOMPARE(pasos, (QStringList{"Sincronizar: preparando", "Sincronizar: conectando", "Sincronizar: combinando",
                                     "Sincronizar: enviando", ""}));
        QCOMPARE(ui(e.a.w)->barEstado->currentMessage(), QString());
    }

    // What is only in the window is offered for saving first, and then sent.
    void preguntaGuardarAntesDeSincronizar() {
        DosEquipos e;
        e.a.abrir("Menus");
        e.a.editar("a", "sin guardar");
        QVERIFY(e.a.sincronizar().ok);
        QVERIFY(!e.a.c.estado.sesion.HayCambios());
        QVERIFY(e.b.sincronizar().ok);
        QCOMPARE(e.b.bytes("Menus"), Bytes({Rec("a", "sin guardar"), Rec("b", "2")}));
    }

    void remotoInalcanzableNoCambiaNada_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("carpeta sin repositorio") << QStringLiteral("file:///tmp")
                                                 << QStringLiteral("no hay un repositorio en esa dirección");
        QTest::newRow("servidor que no responde") << QStringLiteral("http://127.0.0.1:1/biblioteca.git")
                                                  << QStringLiteral("no hay conexión con el servidor");
        QTest::newRow("ssh sin servidor") << QStringLiteral("ssh://rutinero@127.0.0.1:1/biblioteca.git")
                                          << QStringLiteral("no hay conexión con el servidor");
    }
    void remotoInalcanzableNoCambiaNada() {
        QFETCH(QString, url);
        QFETCH(QString, motivo);
        Maquina m({{"Menus", kMenus}, {"Otra", kOtra}}, url);
        Editar(m, "Menus", "a", "local");
        const auto antes = Archivos(m);
        const QStringList versiones = m.mensajes();
        ayudas::Mensaje resumen;
        const git::Informe informe = m.sincronizar(&resumen);
        QVERIFY(!informe.ok);
        QCOMPARE(resumen.icono, QMessageBox::Warning);
        // In Spanish only: git's own English words stay in the log.
        QCOMPARE(resumen.texto, QStringLiteral("No se pudo sincronizar.\n\nNo se pudo conectar con el repositorio remoto "
                                               "%1: %2. No se ha cambiado nada.")
                                    .arg(url, motivo));
        QCOMPARE(Archivos(m), antes);
        QCOMPARE(m.mensajes(), versiones);
        QVERIFY(m.w->menuBar()->isEnabled()); // the window works again
    }

    // With no address set, the command asks for one; cancelled, nothing happens.
    void sinDireccionPideUna() {
        Maquina m({{"Menus", kMenus}});
        bool visto = false;
        ayudas::AlAbrirseModal([&](QWidget *w) {
            visto = w->objectName() == QLatin1String("frmSincronizar");
            w->close();
        });
        ui(m.w)->mnuSincronizar->trigger();
        QVERIFY(visto);
        QVERIFY(!m.versiones().sincronizando());
    }

    // A folder that holds nothing becomes the shared repository; a password is never stored.
    void configurarLaDireccion() {
        Maquina m({{"Menus", kMenus}}, {}, 1);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath("compartida.git");
        auto configurar = [&](const QString &texto, QMessageBox::StandardButton respuesta, ayudas::Mensaje *visto) {
            ayudas::AlAbrirseModal([=](QWidget *w) {
                auto *le = w->findChild<QLineEdit *>("txtRemoto");
                QVERIFY(le);
                le->setText(texto);
                ayudas::ContestarMensaje(respuesta, visto);
                w->findChild<QPushButton *>("cmdAceptar")->click();
                if (w->isVisible())
                    w->close();
            });
            ui(m.w)->mnuSincronizarConfig->trigger();
        };
        ayudas::Mensaje clave, crear;
        configurar("https://ana:secreta@servidor/biblioteca.git", QMessageBox::Ok, &clave);
        QCOMPARE(clave.texto, QStringLiteral("La dirección no debe llevar la clave: se pide en cada sincronización "
                                             "y nunca se guarda."));
        QVERIFY(m.c.estado.Remoto.isEmpty());
        configurar(carpeta, QMessageBox::Yes, &crear);
        QVERIFY(crear.visto);
        QCOMPARE(m.c.estado.Remoto, carpeta);
        QVERIFY(QFileInfo(carpeta + "/HEAD").isFile()); // a bare repository
        QVERIFY(m.sincronizar().ok);
    }
};

QTEST_MAIN(PruebaSincronizacion)
#include "tst_sincronizacion.moc"
