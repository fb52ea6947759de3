#!/bin/sh
# Writes tests/java/serial_uids.txt, the serialVersionUID of every serializable class of the
# default image's jars and of the extension jars, computed from their class files by
# DefaultSerialUids.java on the machine's JDK (17 or later). The computation is first checked
# against that JDK's own ObjectStreamClass over its own classes and over the Java test programs'
# classes (DIR, when given: build/ci/tests/java/classes).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
deps=${TARVOSA_DEPS:-$HOME/.cache/tarvosa-deps}
jre=$deps/jre
tool=$here/DefaultSerialUids.java
java "$tool" check-runtime
if [ $# -gt 0 ]; then
  java "$tool" check-dir "$1"
fi
java "$tool" table "$here/../tests/java/serial_uids.txt" "$jre/rt.jar" "$jre/jce.jar" \
  "$jre/charsets.jar" "$jre/jsse.jar" "$jre"/ext/*.jar
