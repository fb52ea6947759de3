package apps;

import com.google.gson.Gson;
import com.google.gson.reflect.TypeToken;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

// A JSON round trip: records with nested lists and maps written and read back N times.
public final class GsonRoundTrip {
  static final class Item {
    String name;
    int count;
    double price;
    boolean active;
    List<String> tags = new ArrayList<>();
    Map<String, Long> stock = new LinkedHashMap<>();
  }

  public static void main(String[] args) {
    int n = Integer.parseInt(args[0]);
    List<Item> items = new ArrayList<>();
    for (int i = 0; i < 200; i++) {
      Item it = new Item();
      it.name = "item \"" + i + "\" \u00e9";
      it.count = i * 7;
      it.price = i / 3.0;
      it.active = i % 2 == 0;
      for (int t = 0; t < 5; t++) {
        it.tags.add("tag" + (i + t));
        it.stock.put("store" + t, (long) i * t);
      }
      items.add(it);
    }
    Gson gson = new Gson();
    java.lang.reflect.Type type = new TypeToken<List<Item>>() {}.getType();
    long check = 0;
    for (int round = 0; round < n; round++) {
      String json = gson.toJson(items, type);
      List<Item> back = gson.fromJson(json, type);
      check += json.length() + back.get(round % back.size()).count;
    }
    System.out.println("GsonRoundTrip " + n + ": checksum " + check);
  }
}
