# Help texts of the timetables: line number, German, English, Italian, French.
#
# "KALVORA.htx" holds one text per line, no numbers: the timetable command "help text n"
# writes line n to the operation log. Lines between the ones listed stay empty; at most
# 511 lines are read. The German file ships as "KALVORA.htx" beside the language files,
# the others as "EN/KALVORA.htx", "IT/KALVORA.htx" and "FR/KALVORA.htx"; a "KALVORA.htx"
# of the user's own in the data folder is read in every language.
MAX_LINE = 511

LINES = [
# The timetable itself.
(1, "Fahrplan gestartet.", "Timetable started.", "Orario avviato.", "Horaire démarré."),
(2, "Fahrplan beendet.", "Timetable finished.", "Orario terminato.", "Horaire terminé."),
(3, "Betriebspause.", "Break in operation.", "Pausa di esercizio.", "Pause d'exploitation."),
(4, "Der Betrieb geht weiter.", "Operation continues.", "L'esercizio riprende.", "L'exploitation reprend."),
(5, "Sequenz wartet auf einen Tastendruck.", "Sequence waiting for a key press.",
 "La sequenza attende la pressione di un tasto.", "La séquence attend l'appui sur une touche."),
(6, "Ende der Sequenz.", "End of the sequence.", "Fine della sequenza.", "Fin de la séquence."),
# Trains.
(7, "Zug fährt ab.", "Train departing.", "Il treno parte.", "Le train part."),
(8, "Zug ist angekommen.", "Train has arrived.", "Il treno è arrivato.", "Le train est arrivé."),
(9, "Zug wartet auf die Ausfahrt.", "Train waiting to depart.", "Il treno attende la partenza.",
 "Le train attend le départ."),
(10, "Zug wartet auf einen freien Block.", "Train waiting for a free block.",
 "Il treno attende una sezione libera.", "Le train attend un canton libre."),
(11, "Rangierfahrt beginnt.", "Shunting begins.", "Inizia la manovra.", "La manœuvre commence."),
(12, "Rangierfahrt beendet.", "Shunting finished.", "Manovra terminata.", "Manœuvre terminée."),
(13, "Lokwechsel.", "Loco change.", "Cambio locomotiva.", "Changement de locomotive."),
# Things the operator does by hand.
(14, "Bitte die Weiche von Hand stellen.", "Please set the turnout by hand.",
 "Si prega di posizionare il deviatoio a mano.", "Veuillez positionner l'aiguillage à la main."),
(15, "Bitte die Lok aufgleisen.", "Please put the loco on the track.",
 "Si prega di mettere la locomotiva sul binario.", "Veuillez mettre la locomotive sur la voie."),
(16, "Bitte die Lok prüfen: keine Rückmeldung.", "Please check the loco: no feedback.",
 "Si prega di controllare la locomotiva: nessuna retrosegnalazione.",
 "Veuillez vérifier la locomotive : aucune rétrosignalisation."),
(17, "Achtung: Block belegt.", "Attention: block occupied.", "Attenzione: sezione occupata.",
 "Attention : canton occupé."),
(18, "Fahrstraße nicht ausführbar, bitte prüfen.", "Route cannot be set, please check.",
 "Itinerario non eseguibile, si prega di controllare.", "Itinéraire impossible, veuillez vérifier."),
(19, "Bahnübergang geschlossen.", "Level crossing closed.", "Passaggio a livello chiuso.",
 "Passage à niveau fermé."),
(20, "Bahnübergang geöffnet.", "Level crossing open.", "Passaggio a livello aperto.",
 "Passage à niveau ouvert."),
]
