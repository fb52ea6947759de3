package bench;

import java.util.ArrayList;
import java.util.Collection;
import java.util.Comparator;
import java.util.HashMap;
import java.util.Iterator;
import java.util.LinkedList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

// Collections through their interfaces: HashMap<String, Integer> counts, lists of several
// classes behind List and Iterator, a TreeMap with its comparator, sorting and casts of the
// elements taken back out, run n times.
final class Collections {
  interface Shape {
    int area();
  }

  static final class Square implements Shape {
    final int side;

    Square(int side) {
      this.side = side;
    }

    public int area() {
      return side * side;
    }
  }

  static class Rect implements Shape {
    final int w, h;

    Rect(int w, int h) {
      this.w = w;
      this.h = h;
    }

    public int area() {
      return w * h;
    }
  }

  static final class Frame extends Rect {
    Frame(int w, int h) {
      super(w, h);
    }

    @Override
    public int area() {
      return super.area() - (w - 2) * (h - 2);
    }
  }

  static int run(int n) {
    String[] keys = new String[64];
    for (int i = 0; i < keys.length; i++) {
      keys[i] = "k" + Integer.toString(i * 7919 % 1000, 36);
    }
    int checksum = 0;
    for (int round = 0; round < n; round++) {
      Map<String, Integer> counts = new HashMap<>();
      for (int i = 0; i < 512; i++) {
        String key = keys[(i * 31 + round) & 63];
        Integer old = counts.get(key);
        counts.put(key, old == null ? 1 : old + 1);
      }
      for (Map.Entry<String, Integer> e : counts.entrySet()) {
        checksum += e.getKey().length() * e.getValue();
      }
      List<Object> items = (round & 1) == 0 ? new ArrayList<>() : new LinkedList<>();
      for (int i = 0; i < 200; i++) {
        switch (i % 3) {
          case 0:
            items.add(new Square(i & 15));
            break;
          case 1:
            items.add(new Rect(i & 7, i & 3));
            break;
          default:
            items.add(new Frame((i & 7) + 2, (i & 3) + 2));
        }
      }
      for (Iterator<Object> it = items.iterator(); it.hasNext(); ) {
        Object o = it.next();
        Shape s = (Shape) o;
        checksum += s.area();
        if (o instanceof Rect) checksum += ((Rect) o).w;
      }
      TreeMap<Integer, String> sorted = new TreeMap<>(Comparator.reverseOrder());
      for (int i = 0; i < 100; i++) sorted.put((i * 37 + round) % 101, keys[i & 63]);
      checksum += sorted.firstKey() + sorted.size();
      List<String> list = new ArrayList<>(counts.keySet());
      list.sort(Comparator.naturalOrder());
      Collection<String> view = list;
      for (String s : view) checksum += s.charAt(s.length() - 1);
    }
    return checksum;
  }
}
