/* The yardstick of the .xlsx export: libxlsxwriter alone, in constant-memory mode,
 * writing the same number of rows and the same mix of cells as the export.
 *
 *   bare-xlsx ROWS OUT.xlsx MIX
 *
 * MIX: comma-separated columns "T:L:P" - T n number, s text, d date (format 14),
 * t date-time (format 22); L the text length in characters; P the percentage of
 * rows that have a value in the column. Row 1 holds bold headings, as the export's. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

#define MAX_COLS 64
#define POOL 64

static const char *const kSample =
    "Árvíztűrő tükörfúrógép könyvelési tétel számla áruértékesítés belföldi vevőnek "
    "bérleti díj szolgáltatás előleg helyesbítő számla pénztári befizetés ";

/* The first `chars` characters of the sample (UTF-8), from character `start` on. */
static char *Text(int start, int chars) {
  const char *p = kSample;
  size_t len = strlen(kSample);
  char *out = malloc((size_t)chars * 4 + 1);
  size_t o = 0;
  int skip = start;
  size_t i = 0;
  while (skip > 0) { /* skip whole characters */
    i++;
    while (i < len && ((unsigned char)p[i] & 0xC0) == 0x80) i++;
    skip--;
    if (i >= len) i = 0;
  }
  for (int c = 0; c < chars; c++) {
    if (i >= len) i = 0;
    do {
      out[o++] = p[i++];
    } while (i < len && ((unsigned char)p[i] & 0xC0) == 0x80);
  }
  out[o] = 0;
  return out;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bare-xlsx ROWS OUT.xlsx MIX\n");
    return 2;
  }
  const long rows = atol(argv[1]);
  char types[MAX_COLS];
  int lens[MAX_COLS], pct[MAX_COLS], cols = 0;
  for (char *tok = strtok(argv[3], ","); tok && cols < MAX_COLS; tok = strtok(NULL, ",")) {
    types[cols] = tok[0];
    if (sscanf(tok + 1, ":%d:%d", &lens[cols], &pct[cols]) != 2) return 2;
    cols++;
  }
  char *pool[MAX_COLS][POOL];
  for (int c = 0; c < cols; c++)
    for (int k = 0; k < POOL; k++) pool[c][k] = types[c] == 's' ? Text(k * 3 + c, lens[c] > 0 ? lens[c] : 1) : NULL;

  lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL, .use_zip64 = LXW_FALSE};
  lxw_workbook *wb = workbook_new_opt(argv[2], &options);
  lxw_format *bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format *date = workbook_add_format(wb);
  format_set_num_format_index(date, 14);
  lxw_format *datetime = workbook_add_format(wb);
  format_set_num_format_index(datetime, 22);

  const long perSheet = 1048575;
  lxw_worksheet *ws = NULL;
  long r = 0, sheetRow = 0;
  int sheet = 0;
  for (r = 0; r < rows; r++) {
    if (r % perSheet == 0) {
      char name[32];
      snprintf(name, sizeof name, "Fk_tetelek_%d", ++sheet);
      ws = workbook_add_worksheet(wb, name);
      for (int c = 0; c < cols; c++) {
        worksheet_write_string(ws, 0, (lxw_col_t)c, "Fejléc", bold);
        worksheet_set_column(ws, (lxw_col_t)c, (lxw_col_t)c, 12, NULL);
      }
      sheetRow = 1;
    }
    for (int c = 0; c < cols; c++) {
      if ((r * 37 + c * 11) % 100 >= pct[c]) continue;
      switch (types[c]) {
        case 's': worksheet_write_string(ws, (lxw_row_t)sheetRow, (lxw_col_t)c, pool[c][r % POOL], NULL); break;
        case 'd': worksheet_write_number(ws, (lxw_row_t)sheetRow, (lxw_col_t)c, 44927 + r % 365, date); break;
        case 't':
          worksheet_write_number(ws, (lxw_row_t)sheetRow, (lxw_col_t)c, 44927 + r % 365 + (r % 1000) / 1440.0,
                                 datetime);
          break;
        default: worksheet_write_number(ws, (lxw_row_t)sheetRow, (lxw_col_t)c, (double)(r * 7 + c) / 4, NULL); break;
      }
    }
    sheetRow++;
  }
  lxw_error err = workbook_close(wb);
  for (int c = 0; c < cols; c++)
    for (int k = 0; k < POOL; k++) free(pool[c][k]);
  if (err != LXW_NO_ERROR) {
    fprintf(stderr, "bare-xlsx: %s\n", lxw_strerror(err));
    return 1;
  }
  return 0;
}
