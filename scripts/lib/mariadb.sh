# Sourced by scripts that need a MariaDB server: start_mariadb runs a private
# server on loopback in a temporary data directory and exports where it is;
# stop_mariadb ends it. Nothing outside the temporary directory is touched.

start_mariadb() {
  MARIADB_DIR=$(mktemp -d /tmp/tolvane-mariadb.XXXXXX)
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  mariadb-install-db --no-defaults --datadir="$MARIADB_DIR/data" --user=root \
    --auth-root-authentication-method=socket --skip-test-db > "$MARIADB_DIR/install.log" 2>&1
  mariadbd --no-defaults --datadir="$MARIADB_DIR/data" --socket="$MARIADB_DIR/mysqld.sock" \
    --port="$port" --bind-address=127.0.0.1 --user=root --skip-log-bin \
    --pid-file="$MARIADB_DIR/mysqld.pid" > "$MARIADB_DIR/server.log" 2>&1 &
  MARIADB_PID=$!
  for _ in $(seq 1 100); do
    mariadb --no-defaults --socket="$MARIADB_DIR/mysqld.sock" -uroot -e 'select 1' > /dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb --no-defaults --socket="$MARIADB_DIR/mysqld.sock" -uroot <<SQL
CREATE DATABASE tolvane;
CREATE USER 'tolvane'@'127.0.0.1' IDENTIFIED BY 'tolvane';
CREATE USER 'tolvane'@'localhost' IDENTIFIED BY 'tolvane';
GRANT ALL ON *.* TO 'tolvane'@'127.0.0.1';
GRANT ALL ON *.* TO 'tolvane'@'localhost';
SQL
  export TOLVANE_MARIADB_HOST=127.0.0.1
  export TOLVANE_MARIADB_PORT=$port
  export TOLVANE_MARIADB_SOCKET=$MARIADB_DIR/mysqld.sock
  export TOLVANE_MARIADB_USER=tolvane
  export TOLVANE_MARIADB_PASSWORD=tolvane
  export TOLVANE_MARIADB_DATABASE=tolvane
  echo "== MariaDB on 127.0.0.1:$port"
}

stop_mariadb() {
  if [ -n "${MARIADB_PID:-}" ]; then
    kill "$MARIADB_PID" 2>/dev/null || true
    wait "$MARIADB_PID" 2>/dev/null || true
    MARIADB_PID=
  fi
  [ -n "${MARIADB_DIR:-}" ] && rm -rf "$MARIADB_DIR"
  MARIADB_DIR=
}
