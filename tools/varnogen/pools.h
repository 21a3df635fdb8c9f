/*
 * Constant word lists from which names, addresses and ledger texts are put together. The entries
 * are views of string literals, so they need no allocation and stay valid for the whole run.
 * Lengths taken with size() are UTF-8 bytes, not letters: "Szűcs" has 5 letters but 6 bytes. New
 * entries should keep to characters that Windows-1250 has, because a document can be written in
 * that code page too. Adding, removing or moving an entry can change the documents that a given
 * seed produces.
 */
#pragma once
// Word lists of the document generator (UTF-8). Every text here keeps the length
// limits of the fields it goes into; the generator combines them by seed.
#include <string_view>

namespace varnogen::pools {

// The position of an entry matters: the login list below is matched to it by index, so both must
// be edited together.
inline constexpr std::string_view kSurnames[] = {
    "Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga", "Kiss", "Molnár", "Németh", "Farkas",
    "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh", "Simon", "Rácz", "Fekete",
    "Szilágyi", "Török", "Fehér", "Balázs", "Gál", "Szűcs", "Kocsis", "Pintér", "Fodor", "Szalai",
    "Sipos", "Magyar", "Lukács", "Gulyás", "Bíró", "Király", "Katona", "László", "Jakab", "Sándor",
    "Boros", "Fazekas", "Kelemen", "Antal", "Orosz", "Somogyi", "Fülöp", "Veres", "Vincze", "Hegedűs",
    "Deák", "Bálint", "Illés", "Pálfi", "Vass", "Szőke", "Fábián", "Vörös", "Lengyel", "Bognár",
    "Bodnár", "Hajdú", "Halász", "Máté", "Székely", "Gáspár", "Pásztor", "Bakos", "Dudás", "Orbán",
    "Hegyi", "Virág", "Barna", "Novák", "Soós", "Nemes", "Pataki", "Kozma", "Kardos", "Lőrincz",
};

// Men's and women's names share the list without a clean split: "Levente" and "Bence" stand after
// the women's names, so an index range can't tell them apart.
inline constexpr std::string_view kFirstNames[] = {
    "János", "István", "László", "József", "Zoltán", "Sándor", "Gábor", "Ferenc", "Attila", "Péter",
    "Tamás", "Zsolt", "Tibor", "András", "Csaba", "Imre", "Lajos", "György", "Balázs", "Gyula",
    "Mihály", "Katalin", "Erzsébet", "Ilona", "Éva", "Anna", "Zsuzsanna", "Mária", "Margit", "Judit",
    "Ágnes", "Andrea", "Erika", "Krisztina", "Ildikó", "Eszter", "Tímea", "Edit", "Gabriella", "Júlia",
    "Anikó", "Orsolya", "Réka", "Dóra", "Nóra", "Petra", "Boglárka", "Zsófia", "Levente", "Bence",
};

// Plain-ASCII logins of the recorders, one per surname above (same order).
inline constexpr std::string_view kLoginStems[] = {
    "nagy", "kovacs", "toth", "szabo", "horvath", "varga", "kiss", "molnar", "nemeth", "farkas",
    "balogh", "papp", "takacs", "juhasz", "lakatos", "meszaros", "olah", "simon", "racz", "fekete",
    "szilagyi", "torok", "feher", "balazs", "gal", "szucs", "kocsis", "pinter", "fodor", "szalai",
    "sipos", "magyar", "lukacs", "gulyas", "biro", "kiraly", "katona", "laszlo", "jakab", "sandor",
    "boros", "fazekas", "kelemen", "antal", "orosz", "somogyi", "fulop", "veres", "vincze", "hegedus",
    "deak", "balint", "illes", "palfi", "vass", "szoke", "fabian", "voros", "lengyel", "bognar",
    "bodnar", "hajdu", "halasz", "mate", "szekely", "gaspar", "pasztor", "bakos", "dudas", "orban",
    "hegyi", "virag", "barna", "novak", "soos", "nemes", "pataki", "kozma", "kardos", "lorincz",
};
// Stops the build when an entry is added to one list only. It compares just the lengths, so a
// swapped order gets through: index 25 must stay "Szűcs" here and "szucs" there.
static_assert(std::size(kLoginStems) == std::size(kSurnames));

// One word each from this list, kActivities and kLegalForms gives 40 * 22 * 5 = 4400 different
// names, fewer than the 20000 partners a document may have, so such a name can't serve as a key.
inline constexpr std::string_view kBrandWords[] = {
    "Alfa", "Béta", "Duna", "Tisza", "Balaton", "Mátra", "Bükk", "Hungária", "Pannon", "Kárpát",
    "Alföld", "Dunántúl", "Napfény", "Zöldmező", "Tölgy", "Gránit", "Kristály", "Délibáb", "Fecske", "Csillag",
    "Rózsa", "Sólyom", "Turul", "Vértes", "Zemplén", "Bakony", "Pilis", "Somló", "Tokaj", "Hortobágy",
    "Mecsek", "Őrség", "Kisalföld", "Jászság", "Nyírség", "Göcsej", "Börzsöny", "Cserhát", "Hanság", "Sárköz",
};

inline constexpr std::string_view kActivities[] = {
    "Kereskedelmi", "Építőipari", "Szolgáltató", "Informatikai", "Szállítmányozási", "Mezőgazdasági",
    "Vendéglátó", "Ingatlanforgalmazó", "Gépgyártó", "Élelmiszeripari", "Nyomdaipari", "Villamosipari",
    "Faipari", "Tanácsadó", "Autójavító", "Takarítási", "Biztonságtechnikai", "Kertépítő",
    "Kereskedelmi és Szolgáltató", "Fuvarozó", "Műanyagipari", "Acélszerkezet-gyártó",
};

// Repeated entries act as weights: in an even pick of the eight, "Kft." comes up 3 times, "Bt."
// twice and the others once. Removing the repeats would make all five equally likely.
inline constexpr std::string_view kLegalForms[] = {"Kft.", "Kft.", "Kft.", "Zrt.", "Bt.", "Bt.", "Nyrt.", "Kkt."};

// Keeps a town and its postcode together, so that one pick gives a matching pair.
struct Town {
  std::string_view name;
  std::string_view postcode;
};
// Budapest has three entries with postcodes of different districts (1117 is in the 11th, 1052 in
// the 5th), which also gives it 3 chances in 24.
inline constexpr Town kTowns[] = {
    {"Budapest", "1117"}, {"Budapest", "1052"}, {"Budapest", "1138"}, {"Debrecen", "4024"},
    {"Szeged", "6720"}, {"Miskolc", "3525"}, {"Pécs", "7621"}, {"Győr", "9021"},
    {"Nyíregyháza", "4400"}, {"Kecskemét", "6000"}, {"Székesfehérvár", "8000"}, {"Szombathely", "9700"},
    {"Szolnok", "5000"}, {"Tatabánya", "2800"}, {"Kaposvár", "7400"}, {"Érd", "2030"},
    {"Veszprém", "8200"}, {"Békéscsaba", "5600"}, {"Zalaegerszeg", "8900"}, {"Sopron", "9400"},
    {"Eger", "3300"}, {"Nagykanizsa", "8800"}, {"Dunaújváros", "2400"}, {"Hódmezővásárhely", "6800"},
};

// Names without the kind of street, which comes from kStreetKinds: "Fő" and "utca" make "Fő utca".
inline constexpr std::string_view kStreets[] = {
    "Kossuth Lajos", "Petőfi Sándor", "Rákóczi Ferenc", "Ady Endre", "Arany János", "Bajcsy-Zsilinszky",
    "Dózsa György", "Széchenyi István", "Táncsics Mihály", "Jókai Mór", "Deák Ferenc", "Béke",
    "Fő", "Szabadság", "Váci", "Andrássy", "Hunyadi János", "Batthyány", "Kölcsey Ferenc", "Vörösmarty Mihály",
    "Irinyi József", "Bartók Béla", "Móricz Zsigmond", "Thököly",
};

// Weighted by repetition like kLegalForms: "utca" has 3 chances in 8.
inline constexpr std::string_view kStreetKinds[] = {"utca", "utca", "utca", "út", "tér", "körút", "sétány", "köz"};

// One name holds a plain ampersand, so these texts need escaping when written as XML, even with
// specialChars off. Storing the entity here instead would get it escaped twice.
inline constexpr std::string_view kBanks[] = {
    "OTP Bank", "K&H Bank", "Erste Bank", "CIB Bank", "Raiffeisen Bank", "MBH Bank", "UniCredit Bank", "Gránit Bank",
};

// Towns are capitalised and the common nouns are not, as Hungarian spelling has it, so an entry
// fits after another word better than at the start of a text.
inline constexpr std::string_view kPlaces[] = {
    "Budapest", "Debrecen", "Szeged", "Győr", "Pécs", "Miskolc", "Kecskemét", "Székesfehérvár",
    "Szombathely", "Nyíregyháza", "Eger", "Veszprém", "Sopron", "Szolnok", "Tatabánya", "Kaposvár",
    "központ", "raktár", "üzem", "iroda", "telephely", "webáruház", "nagykereskedelem", "kiskereskedelem",
    "export", "projekt", "bolt", "szerviz", "logisztika", "kutatás",
};

// Month m is at index m - 1, so March (3) is entry 2. A thirteenth, closing period has no entry
// here, and index 12 would be past the end.
inline constexpr std::string_view kMonths[] = {
    "január", "február", "március", "április", "május", "június",
    "július", "augusztus", "szeptember", "október", "november", "december",
};

// The three text lists differ in length (10, 15 and 5), so an index must be drawn for the list it
// is used on: 12 is valid for purchases but past the end here.
inline constexpr std::string_view kSalesTexts[] = {
    "Áruértékesítés", "Termékértékesítés", "Szolgáltatás díja", "Szállítási díj", "Tanácsadási díj",
    "Karbantartási díj", "Bérbeadás díja", "Javítási munkadíj", "Szoftverlicenc díja", "Oktatási díj",
};

inline constexpr std::string_view kPurchaseTexts[] = {
    "Anyagbeszerzés", "Irodaszer vásárlás", "Üzemanyag", "Villamosenergia", "Gázszolgáltatás",
    "Bérleti díj", "Könyvelési díj", "Telefonszolgáltatás", "Szállítási költség", "Karbantartás",
    "Takarítás", "Hirdetési díj", "Biztosítási díj", "Ügyvédi díj", "Munkaruha",
};

inline constexpr std::string_view kImportTexts[] = {
    "Import szolgáltatás", "Licencdíj", "Szoftverbérlet", "Import alapanyag", "Szakértői díj",
};

}  // namespace varnogen::pools
