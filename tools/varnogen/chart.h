/*
 * Supplies the fixed table from which the generator builds its chart of accounts. The generator
 * copies the entries it needs, adds sub-accounts under the expandable ones, sorts the result by
 * code and then lists the accounts of each role. Postings ask for a role and get one of its
 * accounts at random, so no posting rule names an account code. Changing a role or a code here
 * therefore changes the generated postings without any change to the code that makes them.
 */
#pragma once
// The generator's chart of accounts: base accounts of a Hungarian general ledger with
// the role each plays in the generated postings. Accounts with a role are always in
// the document; the others fill the chart up to its size, and sub-accounts of the
// expandable ones (code + two digits) make it larger still.
#include <cstdint>
#include <string_view>

namespace varnogen::chart {

// The values index the generator's per-role account lists, so kRoleCount must stay last: it gives
// the number of lists. kNone is for accounts that serve only to fill the chart. Every other role
// needs at least one entry in the table below, because the generator picks from the role's list
// without checking that it has something in it. Several accounts may share a role; kAnyag, for
// example, stands at 511, 512 and 513, and each posting chooses among them and their sub-accounts.
enum Role : std::uint8_t {
  kNone,
  kVevo, kVevoKulf, kSzallito, kSzallitoKulf, kPenztar, kBank, kDevizaBank,
  kFizAfa, kElozAfa, kAfaElsz,
  kArbevetel, kExport, kAnyag, kSzolg,
  kBer, kSzocho, kBerElsz, kSzja, kJarulek, kKtgvetes,
  kEcs, kEcsHalm, kAru, kEladott, kKamatBev, kBankKtg, kArfVeszt, kElhat,
  kNyito, kEszkoz, kTorzsToke, kEredmTart,
  kTarsAdo, kTarsAdoKot, kEredmeny, kMerlegEr, kCeltart, kCeltartKepz,
  kRoleCount
};

struct BaseAccount {
  std::string_view code;
  std::string_view name;
  Role role;
  bool expandable;              // gets sub-accounts when the chart must grow
  std::string_view foreignName;  // name in the parent company's chart; empty: none
};

// Codes must be unique, also against the sub-accounts made from them. The order matters while the
// chart is being filled: accounts without a role are taken from the top until the wanted size is
// reached, so a small chart lacks the later ones. Sub-accounts are made in rounds in the same
// order, the first round giving 26101, 31101, 38401 and so on until the size is reached. The order
// in the written document comes from sorting the codes, not from this list.
inline constexpr BaseAccount kBaseAccounts[] = {
    {"1121", "Szoftvertermékek", kNone, false, "Software"},
    {"1191", "Vagyoni értékű jogok értékcsökkenése", kNone, false, ""},
    {"1211", "Földterület", kNone, false, "Land"},
    {"1221", "Épületek", kEszkoz, false, "Buildings"},
    {"1291", "Ingatlanok értékcsökkenése", kEcsHalm, false, "Accumulated depreciation"},
    {"1311", "Termelő gépek, berendezések", kEszkoz, false, "Machinery"},
    {"1391", "Műszaki gépek értékcsökkenése", kEcsHalm, false, "Accumulated depreciation"},
    {"1411", "Irodai berendezések", kNone, false, "Office equipment"},
    {"1421", "Számítástechnikai eszközök", kEszkoz, false, "IT equipment"},
    {"1431", "Járművek", kNone, false, "Vehicles"},
    {"1491", "Egyéb berendezések értékcsökkenése", kEcsHalm, false, "Accumulated depreciation"},
    {"1611", "Befejezetlen beruházások", kNone, false, "Construction in progress"},
    {"1711", "Tartós részesedések", kNone, false, ""},
    {"211", "Nyersanyagok", kNone, false, "Raw materials"},
    {"221", "Segédanyagok", kNone, false, ""},
    {"231", "Befejezetlen termelés", kNone, false, "Work in progress"},
    {"251", "Késztermékek", kNone, false, "Finished goods"},
    {"261", "Kereskedelmi áruk", kAru, true, "Merchandise"},
    {"311", "Belföldi vevők", kVevo, true, "Trade receivables"},
    {"315", "Külföldi vevők", kVevoKulf, false, "Trade receivables foreign"},
    {"3191", "Vevők értékvesztése", kNone, false, ""},
    {"351", "Adott előlegek", kNone, false, "Advances paid"},
    {"3611", "Munkavállalókkal szembeni követelések", kNone, false, ""},
    {"368", "Különféle egyéb követelések", kNone, false, "Other receivables"},
    {"381", "Pénztár", kPenztar, false, "Cash"},
    {"382", "Valutapénztár", kNone, false, "Cash foreign"},
    {"384", "Bankszámla", kBank, true, "Bank"},
    {"385", "Elkülönített betétszámla", kNone, false, ""},
    {"386", "Devizabetétszámla", kDevizaBank, false, "Bank foreign currency"},
    {"389", "Átvezetési számla", kNone, false, ""},
    {"391", "Bevételek aktív időbeli elhatárolása", kNone, false, "Accrued income"},
    {"392", "Költségek aktív időbeli elhatárolása", kElhat, false, "Prepaid expenses"},
    {"411", "Jegyzett tőke", kTorzsToke, false, "Share capital"},
    {"413", "Tőketartalék", kNone, false, ""},
    {"414", "Eredménytartalék", kEredmTart, false, "Retained earnings"},
    {"419", "Mérleg szerinti eredmény", kMerlegEr, false, "Profit for the year"},
    {"421", "Céltartalékok", kCeltart, false, "Provisions"},
    {"441", "Beruházási hitelek", kNone, false, "Investment loans"},
    {"451", "Rövid lejáratú kölcsönök", kNone, false, "Short-term loans"},
    {"453", "Vevőktől kapott előlegek", kNone, false, "Advances received"},
    {"454", "Szállítók", kSzallito, true, "Trade payables"},
    {"455", "Külföldi szállítók", kSzallitoKulf, false, "Trade payables foreign"},
    {"461", "Társasági adó elszámolása", kTarsAdoKot, false, "Corporate tax payable"},
    {"462", "SZJA elszámolása", kSzja, false, "Personal income tax"},
    {"463", "Költségvetési befizetési kötelezettségek", kKtgvetes, false, ""},
    {"466", "Előzetesen felszámított ÁFA", kElozAfa, false, "Input VAT"},
    {"467", "Fizetendő ÁFA", kFizAfa, false, "Output VAT"},
    {"468", "ÁFA pénzügyi elszámolási számla", kAfaElsz, false, "VAT settlement"},
    {"471", "Jövedelemelszámolási számla", kBerElsz, false, "Payroll"},
    {"472", "Fel nem vett járandóságok", kNone, false, ""},
    {"473", "Társadalombiztosítási kötelezettség", kJarulek, false, "Social security"},
    {"479", "Különféle egyéb kötelezettségek", kNone, false, "Other liabilities"},
    {"481", "Bevételek passzív időbeli elhatárolása", kNone, false, "Deferred income"},
    {"482", "Költségek passzív időbeli elhatárolása", kNone, false, "Accrued expenses"},
    {"491", "Nyitómérleg számla", kNyito, false, ""},
    {"492", "Zárómérleg számla", kNone, false, ""},
    {"493", "Adózott eredmény elszámolása", kEredmeny, false, ""},
    {"511", "Anyagköltség", kAnyag, true, "Material costs"},
    {"512", "Energiaköltség", kAnyag, true, "Energy"},
    {"513", "Egyéb anyagköltség", kAnyag, false, ""},
    {"521", "Szállítás, rakodás költségei", kSzolg, true, "Transport"},
    {"522", "Bérleti díjak", kSzolg, true, "Rent"},
    {"523", "Karbantartási költségek", kSzolg, true, "Maintenance"},
    {"524", "Hirdetés, reklám", kSzolg, false, "Advertising"},
    {"525", "Oktatás, továbbképzés", kNone, false, "Training"},
    {"526", "Utazás, kiküldetés", kNone, false, "Travel"},
    {"527", "Posta, telefon", kNone, false, "Telecommunication"},
    {"528", "Egyéb igénybe vett szolgáltatások", kSzolg, true, "Other services"},
    {"529", "Könyvvizsgálati díj", kNone, false, "Audit fee"},
    {"531", "Hatósági díjak", kNone, false, ""},
    {"532", "Bankköltség", kBankKtg, false, "Bank charges"},
    {"533", "Biztosítási díjak", kNone, false, "Insurance"},
    {"541", "Bérköltség", kBer, false, "Wages"},
    {"551", "Munkavállalóknak adott juttatások", kNone, false, "Benefits"},
    {"561", "Szociális hozzájárulási adó", kSzocho, false, "Social contribution tax"},
    {"571", "Terv szerinti értékcsökkenés", kEcs, false, "Depreciation"},
    {"581", "Aktivált saját teljesítmények", kNone, false, ""},
    {"814", "Eladott áruk beszerzési értéke", kEladott, false, "Cost of goods sold"},
    {"815", "Közvetített szolgáltatások értéke", kNone, false, ""},
    {"869", "Különféle egyéb ráfordítások", kCeltartKepz, false, "Other expenses"},
    {"871", "Fizetendő kamatok", kNone, false, "Interest expense"},
    {"872", "Árfolyamveszteség", kArfVeszt, false, "Exchange loss"},
    {"891", "Társasági adó", kTarsAdo, false, "Corporate tax"},
    {"911", "Belföldi értékesítés árbevétele", kArbevetel, true, "Domestic sales"},
    {"912", "Belföldi szolgáltatás árbevétele", kArbevetel, true, "Domestic services"},
    {"931", "Export értékesítés árbevétele", kExport, false, "Export sales"},
    {"961", "Egyéb bevételek", kNone, false, "Other income"},
    {"971", "Kapott kamatok", kKamatBev, false, "Interest income"},
    {"972", "Árfolyamnyereség", kNone, false, "Exchange gain"},
};

}  // namespace varnogen::chart
