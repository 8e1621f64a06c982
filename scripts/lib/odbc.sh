# Sourced by scripts that register ODBC data sources. The registrations go into
# private ini files that ODBCSYSINI and ODBCINI point unixODBC at.

# odbc_private_ini DIR: starts empty driver and data source files in DIR and
# exports the variables that make unixODBC (and the programs run from here) use them.
odbc_private_ini() {
  ODBC_DIR=$1
  mkdir -p "$ODBC_DIR"
  : > "$ODBC_DIR/odbcinst.ini"
  : > "$ODBC_DIR/odbc.ini"
  : > "$ODBC_DIR/user.ini"
  export ODBCSYSINI=$ODBC_DIR
  export ODBCINI=$ODBC_DIR/user.ini
}

odbc_driver_path() {
  find /usr/lib /usr/local/lib -name "$1" -print -quit 2>/dev/null
}

# The driver names hold "MySQL" so that the library picks the MYSQL dialect.
SQLITE_DRIVER_NAME="SQLite3 (MySQL dialect)"
MARIADB_DRIVER_NAME="MariaDB (MySQL dialect)"

odbc_add_driver() {
  local name=$1 library=$2 path
  path=$(odbc_driver_path "$library")
  [ -n "$path" ] || { echo "ODBC driver $library not found" >&2; return 1; }
  grep -qF "[$name]" "$ODBC_DIR/odbcinst.ini" && return 0
  printf '[%s]\nDriver=%s\nThreading=0\n\n' "$name" "$path" >> "$ODBC_DIR/odbcinst.ini"
}

# odbc_register_sqlite DSN DATABASE [OPTION=VALUE...]
odbc_register_sqlite() {
  local dsn=$1 database=$2
  shift 2
  odbc_add_driver "$SQLITE_DRIVER_NAME" libsqlite3odbc.so
  {
    printf '[%s]\nDriver=%s\nDatabase=%s\n' "$dsn" "$SQLITE_DRIVER_NAME" "$database"
    for option in "$@"; do printf '%s\n' "$option"; done
    printf '\n'
  } >> "$ODBCINI"
}

# odbc_register_mariadb DSN DATABASE: the server that start_mariadb runs.
odbc_register_mariadb() {
  local dsn=$1 database=$2
  odbc_add_driver "$MARIADB_DRIVER_NAME" libmaodbc.so
  printf '[%s]\nDriver=%s\nServer=%s\nPort=%s\nDatabase=%s\n\n' "$dsn" "$MARIADB_DRIVER_NAME" \
    "$TOLVANE_MARIADB_HOST" "$TOLVANE_MARIADB_PORT" "$database" >> "$ODBCINI"
}
