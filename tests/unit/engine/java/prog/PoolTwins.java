package prog;

// Two classes of the same shape: their field and long-constant entries share pool indexes but
// name fields of other types and offsets, and each calls into the other between its accesses.
final class PoolTwins {
  static final class Wide {
    long value = 5000000001L;
    int tag = 100001;

    long mix(Narrow other, int depth) {
      long before = value + 7000000003L;
      long theirs = depth > 0 ? other.mix(this, depth - 1) : 0;
      value += tag;
      return before + theirs + value + tag;
    }
  }

  static final class Narrow {
    int value = 100002;
    long tag = 5000000002L;

    long mix(Wide other, int depth) {
      long before = value + 7000000004L;
      long theirs = depth > 0 ? other.mix(this, depth - 1) : 0;
      value += tag;
      return before + theirs + value + tag;
    }
  }

  static int main() {
    Wide wide = new Wide();
    Narrow narrow = new Narrow();
    Out.line("mix", wide.mix(narrow, 5));
    Out.line("again", narrow.mix(wide, 4));
    Out.line("values", wide.value + narrow.value);
    return 0;
  }
}
