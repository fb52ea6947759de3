package prog;

// Allocation while the collector works: trees and char arrays made and dropped, some kept
// only by a static array, a local or an operand, and checked after many collections.
final class Garbage {
  static final class Node {
    final Node left;
    final Node right;
    final int value;

    Node(Node left, Node right, int value) {
      this.left = left;
      this.right = right;
      this.value = value;
    }
  }

  static Node[] kept = new Node[8];

  static Node tree(int depth, int seed) {
    if (depth == 0) return new Node(null, null, seed);
    return new Node(tree(depth - 1, seed * 2), tree(depth - 1, seed * 2 + 1), seed);
  }

  static long check(Node n) {
    return n == null ? 0 : n.value + check(n.left) + check(n.right);
  }

  static char[] text(int n) {
    char[] t = new char[n % 50 + 1];
    for (int i = 0; i < t.length; i++) t[i] = (char) ('a' + (n + i) % 26);
    return t;
  }

  static int main() {
    long sum = 0;
    Node local = tree(5, 7);
    for (int r = 0; r < 300; r++) {
      kept[r % kept.length] = tree(6, r);
      char[] t = text(r);
      // The new tree is only an operand while the next one is built.
      sum += check(tree(4, r)) + check(tree(3, -r)) + t[t.length - 1];
    }
    for (Node k : kept) sum += check(k);
    Out.line("sum", sum);
    Out.line("local", check(local));
    return 0;
  }
}
