package bench;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.function.IntBinaryOperator;
import java.util.stream.Collectors;
import java.util.stream.IntStream;

// Lambdas and streams: capturing lambdas, method references, boxed and primitive pipelines and
// collectors over a list of words, run n times.
final class Streams {
  static int run(int n) {
    List<String> words = new ArrayList<>();
    for (int i = 0; i < 200; i++) {
      words.add(Integer.toString(i * 7919 % 1000, 36));
    }
    int checksum = 0;
    for (int round = 0; round < n; round++) {
      int bias = round & 7;
      IntBinaryOperator mix = (a, b) -> a * 31 + b + bias;
      checksum += words.stream().filter(w -> w.length() > 1).mapToInt(String::length)
          .map(len -> len + bias).reduce(0, mix);
      Map<Integer, Long> byLength = words.stream()
          .collect(Collectors.groupingBy(String::length, Collectors.counting()));
      checksum += byLength.size() + byLength.getOrDefault(2, 0L).intValue();
      checksum += IntStream.range(0, 100).filter(i -> (i + bias) % 3 == 0).boxed()
          .map(Integer::toHexString).collect(Collectors.joining(",")).length();
    }
    return checksum;
  }
}
